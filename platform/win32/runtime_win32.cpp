// The C++ runtime's error paths, replaced so that they do not drag its exception texts, the
// copy-on-write strings behind them, the name demangler, printf and the unwinder into the
// executable (over half of its size). Nothing in the program catches an exception: a throw from
// the standard library could only end in std::terminate, and these end the process the same way,
// at once.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl58-cpp,cppcoreguidelines-no-malloc)
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void EndOnRuntimeError() { std::abort(); }

}  // namespace

// Only those that the program's own code calls: string and vector growth, allocation sizes, an
// empty std::function and a string made from a null pointer. A new call to another one shows at
// once in the release check's size budget.
namespace std {

[[noreturn]] void __throw_bad_alloc() { EndOnRuntimeError(); }
[[noreturn]] void __throw_bad_array_new_length() { EndOnRuntimeError(); }
[[noreturn]] void __throw_bad_function_call() { EndOnRuntimeError(); }
[[noreturn]] void __throw_length_error(const char* /*what*/) { EndOnRuntimeError(); }
[[noreturn]] void __throw_logic_error(const char* /*what*/) { EndOnRuntimeError(); }

}  // namespace std

// The library's own operator new throws std::bad_alloc, and its nothrow form (taken by
// std::stable_sort's buffer) catches it: either would bring in the unwinder.
// Allocation that ends the process when memory runs out, as an uncaught std::bad_alloc would.
void* operator new(std::size_t size) {
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr) {
        EndOnRuntimeError();
    }
    return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
// NOLINTEND(bugprone-reserved-identifier,cert-dcl58-cpp,cppcoreguidelines-no-malloc)
