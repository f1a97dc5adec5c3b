// Placeholder conversions; the real readers land with the value services.
#include "services/conversions.h"

namespace kestavo {

int CompareText(std::string_view left, std::string_view right) {
    const int order = left.compare(right);
    return (order > 0) - (order < 0);
}
std::string FoldFullWidth(std::string_view text) { return std::string(text); }
std::int32_t TextToInteger(std::string_view /*text*/) { return 0; }
double TextToNumber(std::string_view /*text*/) { return 0.0; }
std::string IntegerToText(std::int32_t n) { return std::to_string(n); }
bool NumbersEqual(double a, double b) { return !(a - b > 1e-7 || b - a > 1e-7); }

}  // namespace kestavo
