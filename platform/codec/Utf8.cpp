#include "codec/Utf8.h"

#include <cstdint>

namespace codec {
namespace {

enum class Step { Valid, Invalid, Truncated };

struct Decoded {
    Step step;
    // Bytes taken: the whole character when valid, else the ill-formed prefix (at least 1).
    size_t length;
    char32_t codePoint;
};

// Reads one character at s[0] (s is not empty). Second-byte ranges follow the well-formed UTF-8
// table: they rule out overlong forms, surrogates and code points above U+10FFFF.
Decoded decodeOne(std::string_view s) {
    const auto b0 = static_cast<uint8_t>(s[0]);
    if (b0 < 0x80) return {Step::Valid, 1, b0};
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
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
        if (i >= s.size()) return {Step::Truncated, i, 0};
        const auto b = static_cast<uint8_t>(s[i]);
        if (b < lo || b > hi) return {Step::Invalid, i, 0};
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {Step::Valid, need, cp};
}

// Length of the run of ASCII bytes at the start of s, eight bytes at a time where it can.
size_t asciiRun(std::string_view s) {
    size_t i = 0;
    while (i + 8 <= s.size()) {
        uint64_t word = 0;
        for (size_t k = 0; k < 8; ++k)
            word |= static_cast<uint64_t>(static_cast<uint8_t>(s[i + k])) << (8 * k);
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < s.size() && static_cast<uint8_t>(s[i]) < 0x80) ++i;
    return i;
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

CleanResult cleanUTF8(std::string_view bytes) {
    CleanResult result;
    result.text.reserve(bytes.size());
    size_t i = 0;
    size_t runStart = 0;
    while (i < bytes.size()) {
        i += asciiRun(bytes.substr(i));
        if (i >= bytes.size()) break;
        const Decoded d = decodeOne(bytes.substr(i));
        if (d.step == Step::Valid) {
            i += d.length;
            continue;
        }
        result.text.append(bytes.substr(runStart, i - runStart));
        result.droppedBytes += d.length;
        if (d.step == Step::Truncated) result.incompleteAtEnd = true;
        i += d.length;
        runStart = i;
    }
    result.text.append(bytes.substr(runStart, i - runStart));
    return result;
}

std::u16string utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const Decoded d = decodeOne(s.substr(i));
        appendUtf16(out, d.step == Step::Valid ? d.codePoint : U'\uFFFD');
        i += d.length;
    }
    return out;
}

std::string utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3 / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (s[i + 1] - 0xDC00)));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, U'\uFFFD');
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace codec
