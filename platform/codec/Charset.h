#pragma once
// The character set a server reply declares, and its text read in that set as UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace codec {

// The character set named by the charset parameter of a Content-Type header or, when the header names
// none, by the encoding of the XML declaration the body begins with; empty when neither names one. The
// header wins, as it does for XML sent over HTTP.
std::string declaredCharset(std::string_view contentType, std::string_view body);

// The body as UTF-8 when the whole of it is valid in the character set named (UTF-8 when the name is
// empty); nullopt when it is not, or when the set is not one the system's iconv converter knows by a
// plain name (letters, digits, "-", "_", ".", ":"). Names compare without case; "GB2312" and "CP936"
// read as GBK, their common extension.
std::optional<std::string> textInCharset(std::string_view body, std::string_view charset);

}  // namespace codec
