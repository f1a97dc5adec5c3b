// The text and number conversions against worked examples: reading, folding, writing and comparing.
#include "services/conversions.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kestavo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Numbers are compared by their bits, so that -0 and +0 differ.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

struct ReadCase {
    std::string text;
    std::int32_t integer;
    double number;
};

void ExpectReads(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        const std::string shown = '"' + c.text.substr(0, 40) + '"';
        EXPECT_EQ(TextToInteger(c.text), c.integer) << shown;
        EXPECT_EQ(Bits(TextToNumber(c.text)), Bits(c.number)) << shown;
    }
}

TEST(TextReaders, ReadTheLongestLeadingNumber) {
    ExpectReads({
        {"", 0, 0.0},
        {" 12", 12, 12.0},
        {"\t\n 42", 42, 42.0},
        {"\v\f\r7", 7, 7.0},
        {"+7", 7, 7.0},
        {"-3", -3, -3.0},
        {"12abc", 12, 12.0},
        {"abc", 0, 0.0},
        {"3.9", 3, 3.9},
        {"1e3", 1, 1000.0},
        {"1D3", 1, 1000.0},
        {"1d-2", 1, 0.01},
        {"1E+2", 1, 100.0},
        {"1e", 1, 1.0},
        {"1e+", 1, 1.0},
        {"1ex", 1, 1.0},
        {"1e 5", 1, 1.0},
        {"2.5e-3", 2, 0.0025},
        {".5", 0, 0.5},
        {"-.5", 0, -0.5},
        {"5.", 5, 5.0},
        {"5.e2", 5, 500.0},
        {".", 0, 0.0},
        {".e5", 0, 0.0},
        {"-", 0, 0.0},
        {"0x10", 0, 0.0},
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"- 5", 0, 0.0},
        {"+-5", 0, 0.0},
        {"1+2", 1, 1.0},
        {"1.2.3", 1, 1.2},
        {"1,5", 1, 1.0},
        {"\u00A05", 0, 0.0},  // a no-break space, then 5: no white space
        {"4294967297", 1, 4294967297.0},
        {"2147483648", -2147483648, 2147483648.0},
        {"-2147483648", -2147483648, -2147483648.0},
        {"99999999999", 1215752191, 99999999999.0},
        {"4294967296", 0, 4294967296.0},
        {"-4294967295", 1, -4294967295.0},
        {"-2147483649", 2147483647, -2147483649.0},
        {std::string(100'000, '9'), -1, kInfinity},  // 10^100000 - 1 is -1 modulo 2^32
        {"1e999", 1, kInfinity},
        {"-1e999", -1, -kInfinity},
        {"1e-999", 1, 0.0},
        {"-1e-999", -1, -0.0},
        {"-0", 0, -0.0},
        {"-0.0e7", 0, -0.0},
    });
}

TEST(TextReaders, ReadFullWidthFormsLikeAscii) {
    ExpectReads({
        {"２", 2, 2.0},
        {"1２", 12, 12.0},
        {"－５", -5, -5.0},
        {"＋５", 5, 5.0},
        {"１．５", 1, 1.5},
        {"　７", 7, 7.0},
        {"１ｅ３", 1, 1000.0},
        {"１Ｄ－２", 1, 0.01},
        // A full-width form just past an ASCII number may still extend it.
        {"1e＋5", 1, 1e5},
        {"1d-５", 1, 1e-5},
        {"1.５", 1, 1.5},
        {"-.５", 0, -0.5},
        {"12 ３", 12, 12.0},
        {"一2", 0, 0.0},
        {"＄5", 0, 0.0},
        {"￥5", 0, 0.0},
    });
}

TEST(TextReaders, MalformedBytesEndTheNumber) {
    ExpectReads({
        {"7\xA3", 7, 7.0},         // a lone byte at the end
        {"7\xEF\xBC", 7, 7.0},     // a character cut short
        {"\xEF\xBC\x92", 2, 2.0},  // ２, whole
        {"\xEF\xBC\x32", 0, 0.0},  // the same cut short before the digit 2
    });
}

struct NumberCase {
    std::string text;
    double number;
};

// Exponents and mantissas of any length give the right value without overflowing anything.
TEST(TextReaders, ReadNumbersOfAnyLength) {
    const std::string zeros(1'000'000, '0');
    const std::string ones(1'000'000, '1');
    const std::vector<NumberCase> cases = {
        {"1e" + zeros + "5", 1e5},
        {"1e-" + zeros + "5", 1e-5},
        {"1e99999999999999999999999999", kInfinity},
        {"-1e99999999999999999999999999", -kInfinity},
        {"1e-99999999999999999999999999", 0.0},
        {"0e99999999999999999999999999", 0.0},
        {"-0e99999999999999999999999999", -0.0},
        {"0." + zeros + "1e1000001", 1.0},
        {"0." + zeros + "1e99999999999999999999999999", kInfinity},
        {"0." + zeros + "1", 0.0},
        {zeros + "25", 25.0},
        {"1" + zeros, kInfinity},
        {"1" + zeros + "e-1000000", 1.0},
        {"1" + zeros + "e-99999999999999999999999999", 0.0},
        {ones + "e-999999", 1.1111111111111111},
        {"4e-320", 4e-320},  // subnormal
        {"-4e-320", -4e-320},
        {"2.5e-324", 4.9406564584124654e-324},
        {"2e-324", 0.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.8e308", kInfinity},
        {"9007199254740993", 9007199254740992.0},  // halfway, to even
        {"9007199254740993" + std::string(800, '0') + "1e-801", 9007199254740994.0},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(Bits(TextToNumber(c.text)), Bits(c.number)) << c.text.substr(0, 40);
    }
}

TEST(FoldFullWidth, FoldsTheFullWidthFormsAndNothingElse) {
    const std::vector<std::array<std::string, 2>> cases = {
        {"", ""},
        {"　", " "},
        {"～", "~"},
        {"☆★", "**"},
        {"！", "!"},
        {"０１２３４５６７８９", "0123456789"},
        {"＋－．ＥｅＤｄ", "+-.EeDd"},
        {"ＡＺａｚ｛｜｝", "AZaz{|}"},
        {"＂＃％＆＇（）＊，／：；＜＝＞？＠［＼］＾＿｀", "\"#%&'()*,/:;<=>?@[\\]^_`"},
        {"￥", "$"},
        {"￣", "~"},
        {"＄", "＄"},                      // U+FF04 stays
        {"｟｠", "｟｠"},                  // U+FF5F, U+FF60: beyond the folded rows
        {"\xEF\xBC\x80", "\xEF\xBC\x80"},  // U+FF00, just before them
        {"一二三 a1", "一二三 a1"},
        {"\xE3\x80", "\xE3\x80"},                  // an ideographic space cut short
        {"\xA3\xB2", "\xA3\xB2"},                  // ２ in another code page is not UTF-8
        {"\xEF\xEF\xBC\x91", "\xEF\x31"},          // a stray lead byte before １
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte characters stay
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(FoldFullWidth(text), folded) << text;
    }
}

TEST(CompareText, ComparesBytesAsUnsignedValues) {
    struct CompareCase {
        std::string left;
        std::string right;
        int order;
    };
    // Neither full-width nor case folding takes place.
    const std::vector<CompareCase> cases = {
        {"", "", 0},       {"", "abc", -1},  {"abc", "", 1},    {"abc", "abd", -1},
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"\xB0", "A", 1},
        {" ", "", 1},      {"　", "", 1},    {"２", "2", 1},    {"a", "A", 1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareText(c.left, c.right), c.order) << c.left << " / " << c.right;
    }
}

TEST(IntegerToText, WritesDecimalAndReadsBackExactly) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "0"},
        {-1, "-1"},
        {42, "42"},
        {2147483647, "2147483647"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(IntegerToText(n), text);
    }
    for (std::int64_t n = std::numeric_limits<std::int32_t>::min();
         n <= std::numeric_limits<std::int32_t>::max(); n += 65521) {
        const auto integer = static_cast<std::int32_t>(n);
        const std::string text = IntegerToText(integer);
        ASSERT_EQ(TextToInteger(text), integer);
        ASSERT_EQ(TextToNumber(text), static_cast<double>(integer));
    }
}

TEST(NumbersEqual, EqualWithinTheTolerance) {
    struct EqualCase {
        double a;
        std::string b;  // read as a number
        bool equal;
    };
    const std::vector<EqualCase> cases = {
        {5.0, "5", true},
        {5.0, "5.00000009", true},
        {5.0, "4.99999991", true},
        {5.0, "5.0000001", false},
        {5.0, "4.9999999", false},
        {0.0, "0.0000001", true},  // exactly the tolerance
        {0.0, "1e-7", true},
        {0.0, "-1e-7", true},
        {0.0, "0.00000011", false},
        {0.0, "", true},
        {0.0, "abc", true},
        {7.0, "", false},
        {0.0, "-0", true},
        // The double difference would round to the tolerance; the extended one lies above it.
        {0.0000001, "-1e-25", false},
        {-1e-25, "0.0000001", false},
        {0.0000001, "-1e-30", true},  // within half a step of the extended precision
        {kInfinity, "1e999", true},   // the difference is not a number
        {kInfinity, "-1e999", false},
        {kInfinity, "5", false},
        {1.7976931348623157e308, "-1.7976931348623157e308", false},  // beyond doubles, not inf
    };
    for (const EqualCase& c : cases) {
        EXPECT_EQ(NumbersEqual(c.a, TextToNumber(c.b)), c.equal) << c.a << " and " << c.b;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(NumbersEqual(nan, 5.0));
    EXPECT_TRUE(NumbersEqual(5.0, nan));
}

// The exact difference rounded to a 64-bit mantissa: above the tolerance only beyond the midpoint
// to the next 64-bit value, 2^-88 above it; the midpoint itself rounds to the even tolerance.
TEST(NumbersEqual, RoundsTheDifferenceToA64BitMantissaWithTiesToEven) {
    struct RoundingCase {
        double a;
        double b;
        bool equal;
    };
    constexpr double kTolerance = 0x1.ad7f29abcaf48p-24;  // 1e-7
    constexpr double kAboveTolerance = 0x1.ad7f29abcaf49p-24;
    const std::vector<RoundingCase> cases = {
        {kTolerance, -0x1p-88, true},                 // on the midpoint
        {kTolerance, -0x1.0000000000001p-88, false},  // just beyond it
        {-0x1p-88, kTolerance, true},                 // the other order
        {0x1.0000000000001p-88, -kTolerance, false},  // both signs turned
        {kAboveTolerance, 0x1.ffep-77, true},         // one sign: the midpoint again
        {kAboveTolerance, 0x1.ffdffffffffffp-77, false},
        {kTolerance, -0x1p-1074, true},          // a subnormal tail
        {kAboveTolerance, 0.0, false},           // the next double is a whole step beyond
        {0x1p-22, 0x1.29406b2a1a85cp-23, true},  // the tolerance exactly, from larger numbers
        {0x1p-22, 0x1.29406b2a1a85bp-23, false},
    };
    for (const RoundingCase& c : cases) {
        EXPECT_EQ(NumbersEqual(c.a, c.b), c.equal) << std::hexfloat << c.a << " and " << c.b;
    }
}

}  // namespace
}  // namespace kestavo
