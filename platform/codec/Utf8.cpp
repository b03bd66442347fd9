#include "codec/Utf8.h"

#include <cstdint>
#include <cstring>

namespace codec {
namespace {

enum class Step { Valid, Invalid, Truncated };

struct Decoded {
    Step step;
    // Bytes taken: the whole character when valid, else the ill-formed prefix (at least 1).
    size_t length;
    char32_t codePoint;
};

// Reads one character at p (avail >= 1 bytes). Second-byte ranges follow the well-formed UTF-8
// table: they rule out overlong forms, surrogates and code points above U+10FFFF.
inline Decoded decodeOne(const unsigned char* p, size_t avail) {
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

// Length of the run of ASCII bytes at p, eight bytes at a time where it can.
inline size_t asciiRun(const unsigned char* p, size_t avail) {
    size_t i = 0;
    while (i + 8 <= avail) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < avail && p[i] < 0x80) ++i;
    return i;
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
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
    const unsigned char* p = bytesOf(bytes);
    const size_t size = bytes.size();
    size_t i = 0;
    size_t runStart = 0;
    while (i < size) {
        i += asciiRun(p + i, size - i);
        if (i >= size) break;
        const Decoded d = decodeOne(p + i, size - i);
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
    const unsigned char* p = bytesOf(s);
    size_t i = 0;
    while (i < s.size()) {
        const Decoded d = decodeOne(p + i, s.size() - i);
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
