#pragma once
// The one conversion between UTF-8 and the UTF-16 code units that text indices count in, shared by the
// UTF-8 check of outside text, the drawing layer and the screens, so that broken input reads the same
// everywhere.
#include <cstddef>
#include <string>
#include <string_view>

namespace fnd {

namespace utf8step {

enum class Step { Valid, Invalid, Truncated };

struct Decoded {
    Step step;
    // Bytes taken: the whole character when valid, else the ill-formed prefix (at least 1).
    size_t length;
    char32_t codePoint;
};

// Reads one character at p (avail >= 1 bytes). Second-byte ranges follow the well-formed UTF-8 table:
// they rule out overlong forms, surrogates and code points above U+10FFFF. An ill-formed sequence is
// taken as its longest well-formed prefix, or as one byte when there is none.
inline Decoded decode(const unsigned char* p, size_t avail) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) return {Step::Valid, 1, b0};
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {Step::Invalid, 1, 0};
    }
    for (size_t i = 1; i < need; ++i) {
        if (i >= avail) return {Step::Truncated, i, 0};
        const unsigned char b = p[i];
        if (b < lo || b > hi) return {Step::Invalid, i, 0};
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {Step::Valid, need, cp};
}

}  // namespace utf8step

// Each ill-formed sequence (its longest well-formed prefix, or one byte) becomes one U+FFFD.
std::u16string utf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string utf8(std::u16string_view utf16);
// Appends c as UTF-8; a surrogate or a value above U+10FFFF is appended as U+FFFD.
void appendUtf8(std::string& out, char32_t c);

}  // namespace fnd
