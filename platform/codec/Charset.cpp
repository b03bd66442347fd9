/*
 * Finds which character set a server reply declares and turns the reply's body into UTF-8, or
 * refuses it whole. The name found in the Content-Type header or the XML declaration is handed
 * back in the case it was written; lower-casing and vetting wait until the body is read. Nothing
 * is kept between calls.
 */
#include "codec/Charset.h"

#include <string>

#include "codec/Escape.h"
#include "codec/Utf8.h"
#include "foundation/CharacterClass.h"

namespace codec {
namespace {

// A name as character sets are named: nothing that the converter would read as an option of its own.
bool isPlainName(std::string_view name) {
    for (const char c : name) {
        // Upper-case letters fail here, so the name must be lower-cased first; a slash fails too,
        // which keeps out iconv suffixes such as //IGNORE.
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
        if (!plain) return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view unquoted(std::string_view text) {
    // The length test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

std::string charsetOfContentType(std::string_view contentType) {
    // Starts at the first semicolon, past the media type: for text/xml; charset="GBK" the
    // parameter is charset="GBK" and the result GBK.
    size_t start = contentType.find(';');
    while (start != std::string_view::npos) {
        const size_t end = contentType.find(';', start + 1);
        const std::string_view parameter =
            trimmed(contentType.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
        const size_t eq = parameter.find('=');
        if (eq != std::string_view::npos &&
            fnd::chars::equalsIgnoringAsciiCase(trimmed(parameter.substr(0, eq)), "charset")) {
            return std::string(unquoted(trimmed(parameter.substr(eq + 1))));
        }
        start = end;
    }
    return {};
}

std::string encodingOfDeclaration(std::string_view body) {
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    while (!body.empty() && isBlank(body.front())) body.remove_prefix(1);
    if (body.substr(0, 5) != "<?xml") return {};
    // With no ?> the find gives npos, and the whole body is searched.
    const std::string_view declaration = body.substr(0, body.find("?>"));
    const size_t name = declaration.find("encoding");
    if (name == std::string_view::npos) return {};
    std::string_view rest = trimmed(declaration.substr(name + 8));
    if (rest.empty() || rest.front() != '=') return {};
    rest = trimmed(rest.substr(1));
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return {};
    // The value must close with the quote it opened with: for "GBK" close is 4, so three
    // characters from 1 are taken.
    const size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos) return {};
    return std::string(rest.substr(1, close - 1));
}

}  // namespace

std::string declaredCharset(std::string_view contentType, std::string_view body) {
    std::string charset = charsetOfContentType(contentType);
    if (charset.empty()) charset = encodingOfDeclaration(body);
    return charset;
}

std::optional<std::string> textInCharset(std::string_view body, std::string_view charset) {
    const std::string name = fnd::chars::asciiLowercase(trimmed(charset));
    if (name.empty() || name == "utf-8" || name == "utf8") {
        CleanResult cleaned = cleanUTF8(body);
        if (cleaned.droppedBytes != 0) return std::nullopt;
        return std::move(cleaned.text);
    }
    if (name == "gb2312" || name == "cp936" || name == "gbk") return convertEncoding(body, "UTF-8", "GBK");
    // This also refuses a name holding a zero byte, which c_str() would cut short.
    if (!isPlainName(name)) return std::nullopt;
    return convertEncoding(body, "UTF-8", name.c_str());
}

}  // namespace codec
