/*
 * Turns XML property lists into PlistValue trees and back. Reading goes from the file through
 * Paths::readFile to pugixml, whose node tree parseNode converts recursively; one bad value
 * anywhere makes the whole result nullopt. Writing goes the other way: writeNode appends the
 * indented text of a tree to one string, which Paths::atomicWrite puts in place. Dates pass
 * through a pair of calendar functions that convert between day numbers and year, month and day,
 * without the C library's time zone handling. No state is kept between calls.
 */
#include "foundation/Plist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>

#include "foundation/Paths.h"

namespace fnd {

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year.
    y -= m <= 2;
    // Eras are spans of 400 years. Integer division rounds towards zero, so negative years are
    // shifted first to round down: -1 becomes -400 / 400 = -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 gives the days before that month, as five
    // months from March on have 153 days together.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, step by step. Day 0 becomes 719468: era 4, doe 135080, yoe 369,
// doy 306, mp 10, which is January 1, and the last line moves the year from 1969 to 1970.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365. The last term matters only on the final
    // day of an era, where the result would otherwise be 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be from 1 to 12, since it indexes the table unchecked.
unsigned daysInMonth(long long y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    // Text of nothing but white space gives an empty view. Otherwise the result points into the
    // caller's text and lives no longer than it.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// The character data of an element; false when it holds child elements.
bool elementText(pugi::xml_node node, std::string& out) {
    out.clear();
    for (auto child : node.children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            // Pieces are joined, so text split by a CDATA section comes out as one string.
            case pugi::node_cdata:
                out += child.value();
                break;
            case pugi::node_element:
                return false;
            default:
                break;
        }
    }
    return true;
}

std::optional<long long> parseInteger(std::string_view text) {
    text = trim(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must use up the whole text: "12x" is refused, and so is a value too large for
    // long long.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    text = trim(text);
    // Matched by exact spelling; the three forms that formatReal writes for these values are among
    // them.
    if (text == "nan") return std::nan("");
    if (text == "+infinity" || text == "infinity" || text == "inf" || text == "+inf") return HUGE_VAL;
    if (text == "-infinity" || text == "-inf") return -HUGE_VAL;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<PlistValue> parseNode(pugi::xml_node node, int depth) {
    // The outermost value has depth 0, so a value inside 256 containers is still read and one
    // level more refuses the document.
    if (depth > kMaxDepth) return std::nullopt;
    std::string_view name = node.name();
    std::string text;
    if (name == "dict") {
        PlistValue dict = PlistValue::dict();
        pugi::xml_node child = node.first_child();
        // Steps over what is not an element, such as the white space between tags, which parse
        // keeps as text nodes.
        auto nextElement = [](pugi::xml_node n) {
            while (n && n.type() != pugi::node_element) n = n.next_sibling();
            return n;
        };
        for (child = nextElement(child); child; child = nextElement(child.next_sibling())) {
            // Keys and values must alternate: an element that is not a key where one is due, or a
            // key without a value after it, refuses the dictionary.
            if (std::string_view(child.name()) != "key" || !elementText(child, text)) return std::nullopt;
            auto valueNode = nextElement(child.next_sibling());
            if (!valueNode) return std::nullopt;
            auto value = parseNode(valueNode, depth + 1);
            if (!value) return std::nullopt;
            // A key that comes twice keeps its first place and takes the later value, as set
            // replaces in place.
            dict.set(text, std::move(*value));
            // Moves on to the value just read, so the loop's own step lands on the next key.
            child = valueNode;
        }
        return dict;
    }
    if (name == "array") {
        PlistValue array = PlistValue::array();
        for (auto child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            auto value = parseNode(child, depth + 1);
            if (!value) return std::nullopt;
            array.append(std::move(*value));
        }
        return array;
    }
    if (name == "true") return PlistValue(true);
    if (name == "false") return PlistValue(false);
    // The remaining types hold plain text, so a child element inside them is an error.
    if (!elementText(node, text)) return std::nullopt;
    // Strings keep their surrounding white space, while numbers and dates are trimmed.
    if (name == "string") return PlistValue(std::move(text));
    if (name == "integer") {
        auto v = parseInteger(text);
        if (!v) return std::nullopt;
        return PlistValue(*v);
    }
    if (name == "real") {
        auto v = parseReal(text);
        if (!v) return std::nullopt;
        return PlistValue(*v);
    }
    if (name == "date") {
        auto v = Plist::parseDate(trim(text));
        if (!v) return std::nullopt;
        return PlistValue(PlistValue::Date{*v});
    }
    // An element of another name refuses the whole document rather than being left out.
    return std::nullopt;
}

void appendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Written as a reference because an XML reader turns a raw carriage return into a line
            // feed.
            case '\r':
                out += "&#13;";
                break;
            default:
                // Without the cast, the bytes of UTF-8 characters would be negative where char is
                // signed and be taken for control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "&#%d;", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
}

std::string formatReal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    char buf[64];
    // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 is
    // written as "0.1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// Appends one value on lines of its own, starting at the given number of tabs and ending with a
// line break. Each accessor is dereferenced without a test because the case has already fixed the
// type.
void writeNode(std::string& out, const PlistValue& v, int indent) {
    std::string pad(static_cast<size_t>(indent), '\t');
    out += pad;
    switch (v.type()) {
        case PlistValue::Type::String:
            out += "<string>";
            appendEscaped(out, *v.string());
            out += "</string>\n";
            break;
        case PlistValue::Type::Integer:
            out += "<integer>" + std::to_string(*v.integer()) + "</integer>\n";
            break;
        case PlistValue::Type::Real:
            out += "<real>" + formatReal(*v.real()) + "</real>\n";
            break;
        case PlistValue::Type::Boolean:
            out += *v.boolean() ? "<true/>\n" : "<false/>\n";
            break;
        case PlistValue::Type::Date:
            out += "<date>" + Plist::formatDate(v.date()->seconds) + "</date>\n";
            break;
        case PlistValue::Type::Array: {
            auto& items = *v.arrayItems();
            if (items.empty()) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (auto& item : items) writeNode(out, item, indent + 1);
            out += pad + "</array>\n";
            break;
        }
        case PlistValue::Type::Dict: {
            auto& entries = *v.dictEntries();
            if (entries.empty()) {
                out += "<dict/>\n";
                break;
            }
            out += "<dict>\n";
            for (auto& [key, item] : entries) {
                out += pad + "\t<key>";
                appendEscaped(out, key);
                out += "</key>\n";
                // The value goes on the line after its key, at the same indentation.
                writeNode(out, item, indent + 1);
            }
            out += pad + "</dict>\n";
            break;
        }
    }
}

}  // namespace

std::optional<PlistValue> Plist::parse(std::string_view text) {
    pugi::xml_document doc;
    // Without parse_ws_pcdata a string made of spaces alone would come back empty. The price is
    // text nodes between the elements, which parseNode skips.
    auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                                  pugi::encoding_utf8);
    if (!result) return std::nullopt;
    pugi::xml_node root = doc.document_element();
    if (!root) return std::nullopt;
    // The outer plist element is optional: a root such as dict is read as the value itself. Inside
    // plist, the first element counts and later ones are ignored.
    if (std::string_view(root.name()) == "plist") {
        pugi::xml_node value;
        for (auto child : root.children()) {
            if (child.type() == pugi::node_element) {
                value = child;
                break;
            }
        }
        if (!value) return std::nullopt;
        return parseNode(value, 0);
    }
    return parseNode(root, 0);
}

std::optional<PlistValue> Plist::readFile(const std::filesystem::path& file) {
    std::string text;
    if (!Paths::readFile(file, text)) return std::nullopt;
    return parse(text);
}

std::string Plist::write(const PlistValue& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist>\n"
        "<plist version=\"1.0\">\n";
    writeNode(out, value, 0);
    out += "</plist>\n";
    return out;
}

bool Plist::writeFile(const std::filesystem::path& file, const PlistValue& value, unsigned mode) {
    // Leaves the durability at its default, so the file is synced before it replaces the old one.
    return Paths::atomicWrite(file, write(value), mode);
}

std::string Plist::formatDate(double seconds) {
    // Years 0 to 9999 are what the four-digit form can hold.
    constexpr double kMin = -62167219200.0;  // 0000-01-01T00:00:00Z
    constexpr double kMax = 253402300799.0;  // 9999-12-31T23:59:59Z
    // Comes before the clamp, as a NaN would pass through it and has no integer value to convert
    // to. It is written as 1970-01-01T00:00:00Z.
    if (std::isnan(seconds)) seconds = 0;
    seconds = std::floor(std::clamp(seconds, kMin, kMax));
    auto total = static_cast<long long>(seconds);
    // Rounds down for times before 1970 too, which keeps the rest between 0 and 86399. For -1 the
    // day is -1 and the rest 86399, giving 1969-12-31T23:59:59Z.
    long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    long long rest = total - days * 86400;
    long long y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", y, m, d, rest / 3600,
                  rest / 60 % 60, rest % 60);
    return buf;
}

std::optional<double> Plist::parseDate(std::string_view t) {
    // The length is tested first, which makes the fixed positions used from here on valid.
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z')
        return std::nullopt;
    auto num = [&](size_t pos, size_t len, long long& out) {
        out = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            // Digits only, so a sign or a space inside a field refuses the date.
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    long long y, mo, d, h, mi, s;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, s))
        return std::nullopt;
    // The month is checked before daysInMonth uses it as an index. A leap second, written as 60,
    // is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, static_cast<unsigned>(mo)) || h > 23 || mi > 59 ||
        s > 59)
        return std::nullopt;
    long long days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // "1970-01-02T00:00:01Z" is day 1 and gives 86401.
    return static_cast<double>(days * 86400 + h * 3600 + mi * 60 + s);
}

}  // namespace fnd
