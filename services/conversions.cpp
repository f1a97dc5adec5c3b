// Placeholder conversions; the real readers land with the value services.
#include "services/conversions.h"

#include <algorithm>
#include <charconv>

namespace kestavo {

int CompareText(std::string_view left, std::string_view right) {
    const int order = left.compare(right);
    return (order > 0) - (order < 0);
}
std::string FoldFullWidth(std::string_view text) { return std::string(text); }
std::int32_t TextToInteger(std::string_view text) {
    std::int32_t value = 0;
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
double TextToNumber(std::string_view text) {
    double value = 0;
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
std::string IntegerToText(std::int32_t n) { return std::to_string(n); }
bool NumbersEqual(double a, double b) { return !(a - b > 1e-7 || b - a > 1e-7); }

}  // namespace kestavo
