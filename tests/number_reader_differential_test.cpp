// TextToNumber against the C library's strtod in the "C" locale, on texts drawn at random from the
// number grammar with full-width forms, white space and trailing junk.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "services/conversions.h"

namespace kestavo {
namespace {

// A text, and the same text as it reads after folding, with the full-width forms in ASCII.
struct GeneratedText {
    std::string text;
    std::string ascii;
};

class NumberTextGenerator {
public:
    explicit NumberTextGenerator(std::uint32_t seed) : random_(seed) {}

    GeneratedText Next() {
        generated_ = {};
        for (std::uint32_t i = Below(4); i > 0; --i) {
            AddWhiteSpace();
        }
        AddSign();
        AddDigits();
        if (Below(3) != 0) {
            Add('.');
            AddDigits();
        }
        if (Below(2) == 0) {
            Add("eEdD"[Below(4)]);
            AddSign();
            AddExponentDigits();
        }
        for (std::uint32_t i = Below(4); i > 0; --i) {
            AddJunk();
        }
        if (Below(20) == 0) {  // a malformed end
            const std::string_view end = Below(2) == 0 ? "\xA3" : "\xEF\xBC";
            generated_.text += end;
            generated_.ascii += end;
        }
        return generated_;
    }

private:
    std::uint32_t Below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(random_() % bound);
    }

    // An ASCII character, or one time in four its full-width form.
    void Add(char ascii) {
        generated_.ascii += ascii;
        const bool has_full_width_form = ascii >= ' ' && ascii <= '}' && ascii != '$';
        if (Below(4) != 0 || !has_full_width_form) {
            generated_.text += ascii;
        } else if (ascii == ' ') {
            generated_.text += "\u3000";
        } else {
            const auto character = static_cast<std::uint32_t>(0xFEE0 + ascii);
            generated_.text += static_cast<char>(0xE0U | (character >> 12U));
            generated_.text += static_cast<char>(0x80U | ((character >> 6U) & 0x3FU));
            generated_.text += static_cast<char>(0x80U | (character & 0x3FU));
        }
    }

    void AddWhiteSpace() { Add(" \t\n\v\f\r"[Below(6)]); }

    void AddSign() {
        switch (Below(8)) {
            case 0:
                Add('+');
                break;
            case 1:
            case 2:
                Add('-');
                break;
            case 3:
                Add("+-"[Below(2)]);
                Add("+-"[Below(2)]);
                break;
            default:
                break;
        }
    }

    void AddDigitRun(std::uint32_t count, std::uint32_t first, std::uint32_t range) {
        for (; count > 0; --count) {
            Add(static_cast<char>('0' + first + Below(range)));
        }
    }

    // Mostly a few digits; sometimes runs of zeros, long mantissas, or hundreds of digits.
    void AddDigits() {
        if (Below(5) == 0) {
            AddDigitRun(Below(30), 0, 1);
        }
        const std::uint32_t kind = Below(20);
        const std::uint32_t count = kind < 14 ? Below(5) : kind < 19 ? Below(30) : 300 + Below(500);
        AddDigitRun(count, 0, 10);
    }

    // Exponents that reach the subnormals and beyond the largest double, with leading zeros.
    void AddExponentDigits() {
        if (Below(5) == 0) {
            AddDigitRun(Below(10), 0, 1);
        }
        switch (Below(4)) {
            case 0:
                break;  // the exponent letter alone
            case 1:
                AddDigitRun(1 + Below(2), 0, 10);
                break;
            case 2:
                AddDigitRun(1, 2 + Below(2), 2);  // 200 to 399
                AddDigitRun(2, 0, 10);
                break;
            default:
                AddDigitRun(1 + Below(25), 0, 10);
                break;
        }
    }

    // Anything that may follow a number; no x, i or n, from which strtod would read hex,
    // infinities or not-a-numbers.
    void AddJunk() {
        constexpr std::string_view kAsciiJunk = "+-.,eEdD 5a/%";
        if (Below(5) != 0) {
            Add(kAsciiJunk[Below(static_cast<std::uint32_t>(kAsciiJunk.size()))]);
        } else {
            const std::string_view unfolded = Below(2) == 0 ? "一" : "＄";
            generated_.text += unfolded;
            generated_.ascii += unfolded;
        }
    }

    std::mt19937 random_;
    GeneratedText generated_;
};

double ReadWithStrtod(std::string ascii) {
    std::replace_if(
        ascii.begin(), ascii.end(), [](char c) { return c == 'd' || c == 'D'; }, 'e');
    return std::strtod(ascii.c_str(), nullptr);
}

// ./test compares a short run; bench/reliability sets KESTAVO_DIFFERENTIAL_TEXTS for a long one.
int TextsToCompare() {
    int texts = 200'000;
    if (const char* const count = std::getenv("KESTAVO_DIFFERENTIAL_TEXTS"); count != nullptr) {
        const std::string_view digits(count);
        std::from_chars(digits.data(), digits.data() + digits.size(), texts);
    }
    return texts;
}

TEST(TextToNumberDifferential, AgreesBitwiseWithStrtodInTheCLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    NumberTextGenerator generator(20240611);
    const int texts = TextsToCompare();
    int mismatches = 0;
    for (int i = 0; i < texts; ++i) {
        const GeneratedText generated = generator.Next();
        const double ours = TextToNumber(generated.text);
        const double expected = ReadWithStrtod(generated.ascii);
        if (std::bit_cast<std::uint64_t>(ours) != std::bit_cast<std::uint64_t>(expected)) {
            ++mismatches;
            ADD_FAILURE() << '"' << generated.text << "\": " << ours << " against " << expected;
            ASSERT_LT(mismatches, 10);
        }
    }
    RecordProperty("texts_compared", texts);
    std::cout << "[          ] " << texts << " texts compared, " << mismatches << " mismatches\n";
}

}  // namespace
}  // namespace kestavo
