// Conversions between the texts of the edit boxes and numbers, and the program's comparisons.
// Texts are UTF-8; an empty text stands for "no text". Every function is pure and never fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestavo {

// Byte-wise comparison of two texts, bytes taken as unsigned: -1, 0 or +1.
int CompareText(std::string_view left, std::string_view right);

// Folds the full-width digits, signs, letters and spaces to their ASCII forms (２ to 2, － to -).
// Never makes a text longer.
std::string FoldFullWidth(std::string_view text);

// The integer of the text's leading digits after white space and one sign, wrapping modulo 2^32.
std::int32_t TextToInteger(std::string_view text);

// The number of the text's longest leading decimal number (exponent letters e, E, d, D), or 0.
double TextToNumber(std::string_view text);

// The decimal form of n: "-42", "0", "2147483647".
std::string IntegerToText(std::int32_t n);

// True unless a and b differ by more than 1e-7 (the difference taken in extended precision).
bool NumbersEqual(double a, double b);

}  // namespace kestavo
