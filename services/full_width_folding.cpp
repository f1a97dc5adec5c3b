// Folding of the full-width forms that users type with Chinese input methods to their ASCII forms,
// so that ２, －５ and １．５ read like 2, -5 and 1.5.
#include <cstddef>

#include "services/conversions.h"

namespace kestavo {

namespace {

constexpr char kNotFolded = '\0';

// The ASCII byte that a character folds to, or kNotFolded.
char FoldedForm(char32_t character) {
    switch (character) {
        case U'\u3000':  // ideographic space
            return ' ';
        case U'\uFF5E':  // full-width tilde
        case U'\uFFE3':  // full-width macron, typed on the key of ~
            return '~';
        case U'\u2605':  // black star
        case U'\u2606':  // white star
            return '*';
        case U'\uFFE5':  // full-width yen sign, typed on the key of $
            return '$';
        case U'\uFF04':  // full-width dollar sign: not one of the keyboard's full-width forms
            return kNotFolded;
        default:
            break;
    }
    if (character >= U'\uFF01' && character <= U'\uFF5D') {  // ！ to ｝
        return static_cast<char>(character - (U'\uFF01' - U'!'));
    }
    return kNotFolded;
}

// The character encoded by the three bytes at the start of text, or 0 where they are not a
// three-byte UTF-8 sequence. Every character that folds takes three bytes.
char32_t ThreeByteCharacter(std::string_view text) {
    if (text.size() < 3) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    if ((lead & 0xF0U) != 0xE0U || (second & 0xC0U) != 0x80U || (third & 0xC0U) != 0x80U) {
        return 0;
    }
    return ((lead & 0x0FU) << 12U) | ((second & 0x3FU) << 6U) | (third & 0x3FU);
}

}  // namespace

std::string FoldFullWidth(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const char ascii = FoldedForm(ThreeByteCharacter(text.substr(position)));
        if (ascii != kNotFolded) {
            folded += ascii;
            position += 3;
        } else {
            // Anything else, malformed bytes included, is copied a byte at a time.
            folded += text[position];
            ++position;
        }
    }
    return folded;
}

}  // namespace kestavo
