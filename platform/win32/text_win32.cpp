// UTF-8 <-> UTF-16 through the system's converters, so texts do not depend on the ANSI code page.
#include "platform/win32/text_win32.h"

#include <climits>

#include "platform/win32/win32.h"

namespace kestavo::win32 {

std::wstring Utf8ToWide(std::string_view text) {
    // The system's converters take the length as an int and fail on a length of 0, so both cases
    // end here with an empty result.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // A null buffer of size 0 makes this call only count the UTF-16 units: the two bytes of "é"
    // give 1. As the length is explicit, no terminating null is counted.
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wide_length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wide_length);
    return wide;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // Both trailing arguments must be null for CP_UTF8, or the call fails.
    const int narrow_length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrow_length <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(narrow_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrow_length, nullptr,
                        nullptr);
    return narrow;
}

}  // namespace kestavo::win32
