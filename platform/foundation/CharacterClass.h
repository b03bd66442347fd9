#pragma once
// Character classes of Unicode 15 that checks of typed and received text look at.
#include <string>
#include <string_view>

namespace fnd::chars {

// A-Z made a-z, every other byte as it is: for the names protocols compare without case (schemes,
// hosts, header names, HTML tags), whatever the process's locale.
std::string asciiLowercase(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The White_Space property: tab to carriage return, space, U+0085, no-break spaces, the typographic
// spaces U+2000-200A, the line and paragraph separators and the ideographic space U+3000.
bool isWhiteSpace(char32_t c);
// 0-9 for a decimal digit of any script (ASCII, full-width, Arabic-Indic, ...), -1 for anything else.
int decimalDigitValue(char32_t c);
// A word character as regular expressions' \w takes it: alphabetic, a combining mark, a decimal digit,
// connector punctuation such as '_', or the zero-width (non-)joiner.
bool isWordCharacter(char32_t c);

}  // namespace fnd::chars
