/*
 * Scans C++ text in a single pass, with one position and one line count shared by the main loop
 * and its two skipping lambdas. Comments and literals are jumped over, whole identifiers are cut
 * out, and those that are reserved but not on the list of foreign names are reported.
 */
#include "tests/structure/ReservedNames.h"

#include <array>
#include <cctype>

namespace {

// The cast matters: std::isalpha is undefined for negative values, which a plain char above 127
// can have.
bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Names that belong to the compiler, the standard library or a library we include.
bool isTheirs(std::string_view name) {
    // The length check demands something between the underscores: __SSE2__ passes as theirs, while
    // a bare __ does not.
    if (name.size() > 4 && startsWith(name, "__") && name.substr(name.size() - 2) == "__") return true;
    constexpr std::array prefixes = {"__builtin_",  "__m128",        "__m256", "__lsan_", "__asan_", "__cxa_",
                                     "__cplusplus", "__has_include", "_Pango", "_Exit",   "_Pragma"};
    for (std::string_view p : prefixes)
        if (startsWith(name, p)) return true;
    return false;
}

// bookId__ and _Private are reserved; _lower and a lone _ are not.
bool isReserved(std::string_view name) {
    if (name.find("__") != std::string_view::npos) return true;
    return name.size() > 1 && name[0] == '_' && std::isupper(static_cast<unsigned char>(name[1]));
}

}  // namespace

std::vector<ReservedName> reservedNamesIn(std::string_view s) {
    std::vector<ReservedName> found;
    int line = 1;
    size_t i = 0;
    // Moves past the next end mark, or to the end of the text if there is none, counting the
    // newlines on the way.
    auto skipTo = [&](std::string_view end) {
        const size_t at = s.find(end, i);
        const size_t stop = at == std::string_view::npos ? s.size() : at + end.size();
        for (; i < stop; ++i)
            if (s[i] == '\n') ++line;
    };
    auto skipQuoted = [&](char quote) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal.
        for (++i; i < s.size() && s[i] != quote && s[i] != '\n'; ++i)
            if (s[i] == '\\') ++i;
        ++i;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (s.substr(i, 2) == "//") {
            skipTo("\n");
            --line;  // the newline is counted when it is read
            --i;
        } else if (s.substr(i, 2) == "/*") {
            skipTo("*/");
        } else if (c == 'R' && s.substr(i, 2) == "R\"") {
            // This branch must come before the identifier one, which would take the R as a name.
            // The text between quote and bracket is the delimiter: R"x( is closed by )x".
            const size_t open = s.find('(', i);
            if (open == std::string_view::npos) break;
            const std::string end = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
            i = open;
            skipTo(end);
        } else if (c == '"' || c == '\'') {
            // A digit separator (1'000) is no character literal.
            if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))) {
                // Only the separator is passed; the digits behind it are read as a number of their
                // own.
                ++i;
                continue;
            }
            skipQuoted(c);
        } else if (isIdentifierStart(c)) {
            const size_t start = i;
            while (i < s.size() && isIdentifierChar(s[i])) ++i;
            const std::string_view name = s.substr(start, i - start);
            // The name is copied, so the result does not depend on the source text staying alive.
            if (isReserved(name) && !isTheirs(name)) found.push_back({std::string(name), line});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < s.size() && (isIdentifierChar(s[i]) || s[i] == '.')) ++i;  // 0x1F, 1e5, 10_000u
        } else {
            ++i;
        }
    }
    return found;
}
