// The readers of integers and numbers from the texts of the edit boxes: white space, one sign and
// the longest leading number, whatever follows it; full-width forms read like ASCII ones.
#include <fast_float/fast_float.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// What a reader found: the value, and where the number ended (where it would have started, when
// there is none).
template <typename Value>
struct Reading {
    Value value;
    std::size_t end;
};

// Where a number starts after the leading white space and at most one sign, and whether that sign
// is a minus.
struct NumberStart {
    std::size_t position = 0;
    bool negative = false;
};

inline NumberStart SkipWhiteSpaceAndSign(std::string_view text) {
    NumberStart start;
    while (start.position < text.size() && IsWhiteSpace(text[start.position])) {
        ++start.position;
    }
    if (start.position < text.size() && IsSign(text[start.position])) {
        start.negative = text[start.position] == '-';
        ++start.position;
    }
    return start;
}

Reading<std::int32_t> ReadInteger(std::string_view text) {
    auto [position, negative] = SkipWhiteSpaceAndSign(text);
    // Unsigned, so that a text beyond the 32-bit range wraps modulo 2^32 instead of overflowing.
    std::uint32_t value = 0;
    for (; position < text.size() && IsDigit(text[position]); ++position) {
        value = value * 10U + static_cast<std::uint32_t>(text[position] - '0');
    }
    if (negative) {
        value = 0U - value;
    }
    return {static_cast<std::int32_t>(value), position};
}

// Whether an exponent starts at a position: its letter, an optional sign and a digit. Without the
// digit the letter is not part of the number ("1e+" is the number 1).
bool IsExponent(const char* position, const char* last) {
    if (position == last || !IsExponentLetter(*position)) {
        return false;
    }
    ++position;
    if (position != last && IsSign(*position)) {
        ++position;
    }
    return position != last && IsDigit(*position);
}

// fast_float rounds exactly, needs neither the locale nor exceptions, and gives infinity or a zero
// beyond the range of doubles. Started at a digit or a point it reads the longest leading unsigned
// number of the program's form, except that it knows only the exponent letters e and E: the
// letters d and D take a copy, kept out of the common path.
[[gnu::noinline]] const char* ConvertWithLetterE(std::string_view number,
                                                 std::size_t exponent_letter, double& value) {
    std::string copy(number);
    copy[exponent_letter] = 'e';
    const char* const end =
        fast_float::from_chars(copy.data(), copy.data() + copy.size(), value).ptr;
    return number.data() + (end - copy.data());
}

Reading<double> ReadNumber(std::string_view text) {
    const auto [start, negative] = SkipWhiteSpaceAndSign(text);
    const char* const first = text.data() + start;
    const char* const last = text.data() + text.size();
    // Nothing, a second sign or a letter is no number; this also keeps fast_float's own sign and
    // its words for infinity and not-a-number out.
    if (first == last || !(IsDigit(*first) || *first == '.')) {
        return {0.0, start};
    }
    double value = 0.0;
    auto [end, error] = fast_float::from_chars(first, last, value);
    if (error != std::errc{}) {
        return {0.0, start};  // a point without a digit
    }
    if (IsExponent(end, last)) {  // the letter d or D
        end = ConvertWithLetterE({first, last}, static_cast<std::size_t>(end - first), value);
    }
    return {negative ? -value : value, static_cast<std::size_t>(end - text.data())};
}

// Folding changes a text only from its first byte of 0x80 or above. Such a byte is no white
// space, sign, digit, point or letter, so a reader takes none; and past the end of a number a
// reader looks at three bytes at most (an exponent letter, its sign and a digit). When these are
// ASCII too, the text reads the same folded or not, and most texts are read without a copy.
constexpr std::ptrdiff_t kLookedPastEnd = 3;

template <typename Value>
Value ReadFolded(std::string_view text, Reading<Value> (*read)(std::string_view)) {
    const Reading<Value> reading = read(text);
    const auto looked_at = text.begin() + static_cast<std::ptrdiff_t>(reading.end);
    const auto looked_to =
        looked_at + std::min<std::ptrdiff_t>(kLookedPastEnd, text.end() - looked_at);
    if (std::all_of(looked_at, looked_to,
                    [](char c) { return static_cast<unsigned char>(c) < 0x80U; })) {
        return reading.value;
    }
    return read(FoldFullWidth(text)).value;
}

}  // namespace

std::int32_t TextToInteger(std::string_view text) { return ReadFolded(text, ReadInteger); }

double TextToNumber(std::string_view text) { return ReadFolded(text, ReadNumber); }

}  // namespace kestavo
