// Owners of the system objects the window creates, so no path leaks them.
#pragma once

#include <utility>

#include "platform/win32/win32.h"

namespace kestavo::win32 {

// One handle given back through `Free` when the owner goes; move-only.
template <typename Handle, auto Free>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~UniqueHandle() { Reset(); }

    [[nodiscard]] Handle Get() const { return handle_; }
    // Hands the handle over to whoever frees it from now on.
    Handle Detach() { return std::exchange(handle_, nullptr); }
    void Reset() {
        if (handle_ != nullptr) {
            Free(handle_);
            handle_ = nullptr;
        }
    }

private:
    Handle handle_ = nullptr;
};

using UniqueIcon = UniqueHandle<HICON, DestroyIcon>;
using UniqueWindow = UniqueHandle<HWND, DestroyWindow>;

}  // namespace kestavo::win32
