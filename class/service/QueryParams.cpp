/*
 * Builds the query text by appending: each add method escapes its value in its own way, then
 * append escapes the key and joins the pair on.
 */
#include "service/QueryParams.h"

#include "codec/Escape.h"

QueryParams& QueryParams::add(std::string_view key, std::string_view value) {
    append(key, codec::escapeQueryValue(value));
    return *this;
}

QueryParams& QueryParams::addGB18030(std::string_view key, std::string_view utf8) {
    append(key, codec::escapeQueryValueGB18030(utf8).value_or(""));
    return *this;
}

QueryParams& QueryParams::addList(std::string_view key, std::string_view commaJoined) {
    std::string escaped;
    size_t start = 0;
    for (;;) {
        const size_t comma = commaJoined.find(',', start);
        // For the last item comma is npos, and substr cuts the huge length to the rest. An empty
        // list still yields one empty item, "key=".
        escaped += codec::escapeQueryValue(commaJoined.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        escaped += ',';
        start = comma + 1;
    }
    append(key, escaped);
    return *this;
}

void QueryParams::append(std::string_view key, const std::string& escapedValue) {
    if (!text_.empty()) text_ += '&';
    text_ += codec::escapeQueryValue(key);
    text_ += '=';
    text_ += escapedValue;
}
