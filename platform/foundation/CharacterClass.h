#pragma once
// Character classes of Unicode 15 that checks of typed and received text look at.
namespace fnd::chars {

// The White_Space property: tab to carriage return, space, U+0085, no-break spaces, the typographic
// spaces U+2000-200A, the line and paragraph separators and the ideographic space U+3000.
bool isWhiteSpace(char32_t c);
// 0-9 for a decimal digit of any script (ASCII, full-width, Arabic-Indic, ...), -1 for anything else.
int decimalDigitValue(char32_t c);
// A word character as regular expressions' \w takes it: alphabetic, a combining mark, a decimal digit,
// connector punctuation such as '_', or the zero-width (non-)joiner.
bool isWordCharacter(char32_t c);

}  // namespace fnd::chars
