// The readers of integers and numbers from the texts of the edit boxes: white space, one sign and
// the longest leading number, whatever follows it; full-width forms read like ASCII ones.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "services/conversions.h"

namespace kestavo {

namespace {

// Fixed byte sets, whatever the locale.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

std::size_t SkipWhiteSpace(std::string_view text, std::size_t position) {
    while (position < text.size() && IsWhiteSpace(text[position])) {
        ++position;
    }
    return position;
}

// Where a number starts after the leading white space and at most one sign, and whether that sign
// is a minus.
struct NumberStart {
    std::size_t position = 0;
    bool negative = false;
};

NumberStart SkipWhiteSpaceAndSign(std::string_view text) {
    NumberStart start{SkipWhiteSpace(text, 0), false};
    if (start.position < text.size() && IsSign(text[start.position])) {
        start.negative = text[start.position] == '-';
        ++start.position;
    }
    return start;
}

std::size_t SkipDigits(std::string_view text, std::size_t position) {
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
    }
    return position;
}

// The length of the unsigned decimal number at the start of text, 0 where there is none: digits
// with an optional point and more digits, or a point and digits; then an exponent, which counts
// only with a digit after its letter and optional sign ("1e+" is the number 1).
std::size_t NumberLength(std::string_view text) {
    const std::size_t point = SkipDigits(text, 0);
    std::size_t end = point;
    if (end < text.size() && text[end] == '.') {
        end = SkipDigits(text, end + 1);
    }
    if (point == 0 && end <= 1) {
        return 0;  // no digit before the point nor after it
    }
    if (end < text.size() && IsExponentLetter(text[end])) {
        std::size_t digits = end + 1;
        if (digits < text.size() && IsSign(text[digits])) {
            ++digits;
        }
        const std::size_t digits_end = SkipDigits(text, digits);
        if (digits_end > digits) {
            end = digits_end;
        }
    }
    return end;
}

// Whether a number that lies beyond the range of doubles lies beyond it upwards: whether the place
// of its first digit other than 0, plus its exponent, is 0 or more. The exponent may have any
// number of digits.
bool IsOverflow(std::string_view number) {
    std::int64_t leading_place = static_cast<std::int64_t>(SkipDigits(number, 0)) - 1;
    for (const char c : number) {
        if (c == '0') {
            --leading_place;
        } else if (c != '.') {
            break;
        }
    }
    std::int64_t exponent = 0;
    const std::size_t letter = number.find_first_of("eE");
    if (letter != std::string_view::npos) {
        std::string_view digits = number.substr(letter + 1);
        if (digits.front() == '+') {
            digits.remove_prefix(1);
        }
        const char* const digits_end = digits.data() + digits.size();
        if (std::from_chars(digits.data(), digits_end, exponent).ec ==
            std::errc::result_out_of_range) {
            exponent = digits.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                             : std::numeric_limits<std::int64_t>::max();
        }
    }
    return exponent >= -leading_place;
}

}  // namespace

std::int32_t TextToInteger(std::string_view text) {
    const std::string folded = FoldFullWidth(text);
    const auto [start, negative] = SkipWhiteSpaceAndSign(folded);
    // Unsigned, so that a text beyond the 32-bit range wraps modulo 2^32 instead of overflowing.
    std::uint32_t value = 0;
    for (std::size_t position = start; position < folded.size() && IsDigit(folded[position]);
         ++position) {
        value = value * 10U + static_cast<std::uint32_t>(folded[position] - '0');
    }
    if (negative) {
        value = 0U - value;
    }
    return static_cast<std::int32_t>(value);
}

double TextToNumber(std::string_view text) {
    std::string folded = FoldFullWidth(text);
    const auto [start, negative] = SkipWhiteSpaceAndSign(folded);
    const std::size_t length = NumberLength(std::string_view(folded).substr(start));
    if (length == 0) {
        return 0.0;
    }

    // from_chars rounds exactly and ignores the locale, but knows only the exponent letters e, E.
    char* const number = folded.data() + start;
    std::replace_if(
        number, number + length, [](char c) { return c == 'd' || c == 'D'; }, 'e');
    double value = 0.0;
    if (std::from_chars(number, number + length, value).ec == std::errc::result_out_of_range) {
        // Left unset by from_chars; subnormals are in range, so this is infinity or zero.
        value = IsOverflow({number, length}) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace kestavo
