/*
 * Reads numbers and truth values from the front of a text and formats printf-style into a string.
 * The readers share one shape: skip white space, take at most one sign, then walk by index,
 * checking the bound before each access, so an empty view is fine. intValue32 clamps what intValue
 * returns, while floatValue only marks out the number's extent and leaves the conversion to
 * from_chars.
 */
#include "foundation/TextValue.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace fnd {

namespace {

// Unlike std::isspace, this ignores the locale and accepts negative char values.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t skipSpace(std::string_view s, size_t i) {
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

}  // namespace

long long intValue(std::string_view text) {
    size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate towards the negative side, which holds one more value than the positive side.
    long long value = 0;
    bool saturated = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        int digit = text[i] - '0';
        if (saturated) continue;
        // Division truncates towards zero, so this finds overflow before it happens: at
        // -922337203685477580 a next digit 8 still fits, a 9 saturates.
        if (value < (LLONG_MIN + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    // An unsigned 9223372036854775808 arrives here as LLONG_MIN, which has no positive counterpart
    // to negate to.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

int intValue32(std::string_view text) {
    long long v = intValue(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double floatValue(std::string_view text) {
    size_t start = skipSpace(text, 0);
    size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t numberStart = i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the point count, so "5." and ".5" are numbers and "." is 0.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent counts only with a digit in it: "2em" reads as 2.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0;
    // from_chars rejects a leading '+', hence the range starts after the sign.
    [[maybe_unused]] auto [end, ec] = std::from_chars(text.data() + numberStart, text.data() + i, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; tell overflow from underflow by the exponent's sign.
        auto e = text.substr(numberStart, i - numberStart).find_first_of("eE");
        bool tiny =
            e != std::string_view::npos && e + 1 < i - numberStart && text[numberStart + e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

bool boolValue(std::string_view text) {
    size_t i = skipSpace(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // Measures the length first; this uses up a va_list, so it works on the copy.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra byte holds vsnprintf's terminator and is trimmed afterwards.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

}  // namespace fnd
