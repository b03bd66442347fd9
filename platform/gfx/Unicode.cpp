/*
 * Sorts characters for line breaking and reads whole characters out of UTF-16 text.
 */
#include "gfx/Unicode.h"

namespace gfx::unicode {

bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool mayNotBeginLine(char32_t c) {
    switch (c) {
        case U'，':
        case U'。':
        case U'？':
        case U'！':
        case U'”':
        case U'：':
            return true;
        default:
            return false;
    }
}

// The caller must keep i below text.size(), since text[i] is read unchecked; adding *units to i
// reaches the next character.
char32_t characterAt(std::u16string_view text, size_t i, size_t* units) {
    char16_t u = text[i];
    *units = 1;
    if (isHighSurrogate(u)) {
        if (i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            *units = 2;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        }
        return 0xFFFD;
    }
    if (isLowSurrogate(u)) return 0xFFFD;
    return u;
}

}  // namespace gfx::unicode
