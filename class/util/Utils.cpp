#include "util/Utils.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "codec/Digest.h"
#include "device/Device.h"
#include "foundation/CharacterClass.h"
#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "foundation/Utf16.h"
#include "service/HostList.h"
#include "service/ServiceBase.h"

namespace {

bool nonEmptySetting(const char* key) {
    const auto value = fnd::Defaults::standard().stringForKey(key);
    return value && !value->empty();
}

// The text's characters; an ill-formed sequence is one U+FFFD, which no check below accepts.
std::vector<char32_t> characters(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const auto d = fnd::utf8step::decode(p + i, text.size() - i);
        out.push_back(d.step == fnd::utf8step::Step::Valid ? d.codePoint : U'\uFFFD');
        i += d.length;
    }
    return out;
}

bool isAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool isAsciiAlnum(char32_t c) {
    return isAsciiLetter(c) || (c >= U'0' && c <= U'9');
}

// [\w.-], \w being Unicode's word characters.
bool isNamePart(char32_t c) {
    return c == U'.' || c == U'-' || fnd::chars::isWordCharacter(c);
}

// [a-zA-Z0-9][\w.-]*[a-zA-Z0-9] over c[0, to).
bool isName(const std::vector<char32_t>& c, size_t to) {
    if (to < 2 || !isAsciiAlnum(c[0]) || !isAsciiAlnum(c[to - 1])) return false;
    for (size_t i = 1; i + 1 < to; ++i)
        if (!isNamePart(c[i])) return false;
    return true;
}

}  // namespace

bool Utils::isBlank(const std::string& text) {
    return trimmed(text).empty();
}

std::string Utils::trimmed(const std::string& text) {
    // Byte offsets of the first character that is not white space and of the end of the last one; an
    // ill-formed sequence counts as a character, not as white space.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t first = text.size(), end = 0;
    for (size_t i = 0; i < text.size();) {
        const auto d = fnd::utf8step::decode(p + i, text.size() - i);
        const bool white = d.step == fnd::utf8step::Step::Valid && fnd::chars::isWhiteSpace(d.codePoint);
        if (!white) {
            first = std::min(first, i);
            end = i + d.length;
        }
        i += d.length;
    }
    return first < end ? text.substr(first, end - first) : std::string();
}

std::string Utils::getDefaultPathOfIndex(int role) {
    return HostList::hostOfRole(role);
}

bool Utils::isMember() {
    return nonEmptySetting("mobile") || nonEmptySetting("email");
}

bool Utils::isIPhone() {
    return dev::Device::current().machine().find("iPhone") != std::string::npos;
}

bool Utils::matchPhone(const std::optional<std::string>& text) {
    if (!text || text->empty()) return true;
    // ^[0-9]*$ over the whole text: ASCII digits only.
    for (char c : *text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Utils::matchEmail(const std::optional<std::string>& text) {
    if (!text || text->empty()) return true;
    // The whole text as
    // ^[a-zA-Z0-9][\w\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\w\.-]*[a-zA-Z0-9]\.[a-zA-Z][a-zA-Z\.]*[a-zA-Z]$. Neither
    // part holds '@', so the one '@' splits them.
    const std::vector<char32_t> c = characters(*text);
    size_t at = c.size();
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i] != U'@') continue;
        if (at != c.size()) return false;
        at = i;
    }
    if (at == c.size() || !isName(c, at)) return false;
    // The domain is a name, a dot, then [a-zA-Z][a-zA-Z.]*[a-zA-Z]: each dot whose tail has that form is
    // tried, from the right while the tail stays letters and dots. The name before it may run up to the
    // first character that [\w.-] does not take.
    const size_t from = at + 1;
    size_t firstOther = from + 1;
    while (firstOther < c.size() && isNamePart(c[firstOther])) ++firstOther;
    for (size_t dot = c.size(); dot-- > from;) {
        if (c[dot] == U'.' && dot + 3 <= c.size() && isAsciiLetter(c[dot + 1]) && isAsciiLetter(c.back()) &&
            dot >= from + 2 && isAsciiAlnum(c[from]) && isAsciiAlnum(c[dot - 1]) && firstOther >= dot - 1)
            return true;
        if (c[dot] != U'.' && !isAsciiLetter(c[dot])) return false;
    }
    return false;
}

void Utils::addParamForServiceKeyNameTimeNameAndKey(ServiceBase& service, const std::string& keyName,
                                                    const std::string& timeName, const std::string& key) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", fnd::Clock::current().wallNow() * 1000.0);
    std::string timestamp = buffer;
    timestamp = timestamp.substr(0, timestamp.find('.'));
    service.addParamWithValue(keyName, codec::md5Hex(key + timestamp));
    service.addParamWithValue(timeName, timestamp);
}
