// Fuzzes the text readers, the folding and the text comparison for crashes, undefined behaviour
// and broken invariants.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/conversions.h"

namespace {

// Aborting turns a broken rule into a crash that libFuzzer reports with its input; unlike assert,
// it also works under NDEBUG.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Stricter than ==, which takes 0.0 and -0.0 as equal.
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands out bytes
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string folded = kestavo::FoldFullWidth(text);
    Check(folded.size() <= text.size());
    Check(kestavo::FoldFullWidth(folded) == folded);

    const double number = kestavo::TextToNumber(text);
    // Needs its own check, since SameBits would accept the same NaN from both texts.
    Check(!std::isnan(number));
    Check(SameBits(kestavo::TextToNumber(folded), number));
    Check(kestavo::NumbersEqual(number, number));

    const std::int32_t integer = kestavo::TextToInteger(text);
    Check(kestavo::TextToInteger(folded) == integer);
    // The round trip starts from the integer because the input may be no number at all.
    const std::string written = kestavo::IntegerToText(integer);
    Check(kestavo::TextToInteger(written) == integer);
    // A double holds each 32-bit integer exactly, so == needs no tolerance.
    Check(kestavo::TextToNumber(written) == static_cast<double>(integer));

    // Five bytes split into two and three; a single byte leaves the left half empty, and a cut may
    // fall inside a UTF-8 character.
    const std::string_view left = text.substr(0, size / 2);
    const std::string_view right = text.substr(size / 2);
    const int order = kestavo::CompareText(left, right);
    Check(order == -1 || order == 0 || order == 1);
    Check(kestavo::CompareText(right, left) == -order);
    Check((order == 0) == (left == right));
    Check(kestavo::CompareText(text, text) == 0);
    return 0;
}
