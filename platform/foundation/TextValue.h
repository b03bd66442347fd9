#pragma once
// Number values of texts as the app's settings and replies read them: leading white space, an optional
// sign and digits; whatever follows is ignored, and a text that does not start that way counts as 0.
// Values too large for the result saturate instead of wrapping.
#include <string>
#include <string_view>

namespace fnd {

long long intValue(std::string_view text);
// The same, limited to the range of a 32-bit int.
int intValue32(std::string_view text);
// Digits with an optional point and exponent; out of range gives +/-HUGE_VAL (or 0 when too small).
double floatValue(std::string_view text);
// True when the text starts (after white space, a sign and zeros) with Y, y, T, t or a digit 1-9.
bool boolValue(std::string_view text);

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fnd
