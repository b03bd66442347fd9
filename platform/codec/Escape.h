#pragma once
// Percent-escaping of query values and URL-encoded form bodies, and the reverse for test servers.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Every byte but the unreserved A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex); the text is taken
// as its UTF-8 bytes.
std::string escapeQueryValue(std::string_view value);
// As escapeQueryValue, except that a space becomes "+" (application/x-www-form-urlencoded).
std::string escapeFormValue(std::string_view value);
// The bytes of a text re-encoded from one character set to another through the system's iconv
// converter (names as iconv knows them: "UTF-8", "GB18030"); nullopt when the converter is missing or
// the text does not convert whole.
std::optional<std::string> convertEncoding(std::string_view bytes, const char* to, const char* from);
// As escapeQueryValue over the GB18030 bytes of a UTF-8 text (through the system's iconv converter);
// nothing when the text is not valid UTF-8 or the converter is missing.
std::optional<std::string> escapeQueryValueGB18030(std::string_view utf8);
// "k1=v1&k2=v2" with names and values escaped by escapeFormValue, in the given order.
std::string formBody(const FormFields& fields);

// Decodes %XX (either case); a "%" not followed by two hex digits is kept as it is. "+" is kept.
std::string unescape(std::string_view text);
// Splits a query or form body at "&" and each item at its first "="; "+" reads as a space before
// %XX is decoded. An item without "=" has an empty value; empty items are skipped.
FormFields parseForm(std::string_view body);

}  // namespace codec
