/*
 * Parses a rectangle's text strictly, from the first brace to the end. A small reader moves one
 * position through the text, and the functions above it chain its steps so that the first mismatch
 * ends the parse with no result.
 */
#include "ui/KeyboardFrame.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace ui {

namespace {

// Holds a view, not a copy, so the text must outlive the reader. A failed step may still have
// skipped spaces but consumes nothing else.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void skipSpaces() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) ++at_;
    }
    bool take(char c) {
        skipSpaces();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // Marks out the number by hand before converting, because strtod alone would also accept
    // "inf", "nan" and hexadecimal.
    std::optional<double> number() {
        skipSpaces();
        size_t end = at_;
        if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
        bool digits = false;
        while (end < text_.size() && ((text_[end] >= '0' && text_[end] <= '9') || text_[end] == '.')) {
            digits = digits || text_[end] != '.';
            ++end;
        }
        if (end < text_.size() && digits && (text_[end] == 'e' || text_[end] == 'E')) {
            size_t exp = end + 1;
            if (exp < text_.size() && (text_[exp] == '-' || text_[exp] == '+')) ++exp;
            // An exponent counts only if a digit follows. In "2e}" the number is 2 and the 'e' is
            // left over, so the next expected character fails to match.
            if (exp < text_.size() && text_[exp] >= '0' && text_[exp] <= '9') {
                end = exp;
                while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
            }
        }
        if (!digits) return std::nullopt;
        const std::string part(text_.substr(at_, end - at_));
        char* stop = nullptr;
        const double value = std::strtod(part.c_str(), &stop);
        // Rejects what the scan let through: "1.2.3", where strtod stops at the second point, and
        // "1e999", which overflows to infinity.
        if (stop != part.c_str() + part.size() || !std::isfinite(value)) return std::nullopt;
        at_ = end;
        return value;
    }
    bool atEnd() {
        skipSpaces();
        return at_ == text_.size();
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// "{a, b}"
bool pair(Reader& in, double& a, double& b) {
    if (!in.take('{')) return false;
    auto first = in.number();
    if (!first || !in.take(',')) return false;
    auto second = in.number();
    if (!second || !in.take('}')) return false;
    a = *first;
    b = *second;
    return true;
}

}  // namespace

// "{{0, 264}, {320, 216}}" gives x 0, y 264, width 320 and height 216. Anything but spaces after
// the last brace makes the result empty.
std::optional<gfx::Rect> rectFromString(std::string_view text) {
    Reader in(text);
    double x = 0, y = 0, w = 0, h = 0;
    if (!in.take('{') || !pair(in, x, y) || !in.take(',') || !pair(in, w, h) || !in.take('}') || !in.atEnd())
        return std::nullopt;
    return gfx::Rect(x, y, w, h);
}

}  // namespace ui
