// Texts cross the Win32 boundary as UTF-16; the program holds them as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kestavo::win32 {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace kestavo::win32
