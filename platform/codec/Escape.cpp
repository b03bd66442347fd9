/*
 * Percent-escapes text for queries and form bodies, reads such text back, and converts between
 * character sets through iconv. Queries and forms share one escaping loop and differ only in how a
 * space is written. Reading a form splits it first and decodes the pieces afterwards, and a
 * GB18030 query value is converted before its bytes are escaped.
 */
#include "codec/Escape.h"

#include <iconv.h>

namespace codec {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string escape(std::string_view value, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char ch : value) {
        // Where char is signed, a byte such as 0xE4 would be negative and its shift would index
        // outside the digits; unsigned, it gives %E4.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else if (c == ' ' && spaceAsPlus) {
            // A real plus sign is escaped as %2B, so the two stay apart when read back.
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodeFormPart(std::string_view part) {
    std::string spaced(part);
    // Plus signs must become spaces before unescaping; the other way round, a %2B would end up as
    // a space.
    for (char& c : spaced) {
        if (c == '+') c = ' ';
    }
    return unescape(spaced);
}

}  // namespace

std::string escapeQueryValue(std::string_view value) {
    return escape(value, false);
}

std::string escapeFormValue(std::string_view value) {
    return escape(value, true);
}

std::string formBody(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Every field adds at least its equals sign, so the text is empty only before the first
        // field.
        if (!out.empty()) out.push_back('&');
        out += escapeFormValue(name);
        out.push_back('=');
        out += escapeFormValue(value);
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the percent sign; "%4" at the end or "%zz" is kept
        // as it stands. "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

FormFields parseForm(std::string_view body) {
    FormFields fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view item = body.substr(start, end - start);
        if (!item.empty()) {
            // Only the first equals sign splits, so "a=b=c" gives a and "b=c"; splitting before
            // decoding keeps an escaped %3D inside its part.
            const size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                fields.emplace_back(decodeFormPart(item), std::string());
            } else {
                fields.emplace_back(decodeFormPart(item.substr(0, eq)), decodeFormPart(item.substr(eq + 1)));
            }
        }
        // When no separator is left, end is the body's size, so this steps past it and ends the
        // loop.
        start = end + 1;
    }
    return fields;
}

}  // namespace codec

namespace codec {

std::optional<std::string> convertEncoding(std::string_view bytes, const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(bytes);
    // Four bytes out for each in covers every pair of the character sets in use (UTF-8 and GB18030).
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    // Invalid bytes or a character cut off at the end make iconv fail, and the part already
    // converted is thrown away.
    if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> escapeQueryValueGB18030(std::string_view utf8) {
    auto out = convertEncoding(utf8, "GB18030", "UTF-8");
    if (!out) return std::nullopt;
    return escapeQueryValue(*out);
}

}  // namespace codec
