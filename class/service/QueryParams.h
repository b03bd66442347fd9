#pragma once
// The query of a server call, built one field at a time in the order the servers expect. Every value
// is percent-escaped as it is added (every byte but A-Z a-z 0-9 - . _ ~), so that a value taken from a
// reply or a setting can neither add a field nor end or change the address it goes into.
#include <string>
#include <string_view>

class QueryParams {
public:
    // "key=value", the value escaped as its UTF-8 bytes.
    QueryParams& add(std::string_view key, std::string_view value);
    // "key=value", the value escaped as its GB18030 bytes, for a server that reads the field so; a text
    // that does not convert goes as an empty value.
    QueryParams& addGB18030(std::string_view key, std::string_view utf8);

    // "key=a,b,c": a comma-separated list, each item escaped as a value and the commas kept, so that the
    // server reads the list as it was joined.
    QueryParams& addList(std::string_view key, std::string_view commaJoined);

    bool empty() const { return text_.empty(); }
    // The fields joined by "&", without a leading "?" or "&".
    const std::string& text() const { return text_; }

private:
    void append(std::string_view key, const std::string& escapedValue);

    std::string text_;
};
