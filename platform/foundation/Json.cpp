/*
 * Parses JSON text in one forward pass by recursive descent. parseJson makes a Reader for the one
 * call; document() reads a single value, and value() calls itself for what objects and arrays
 * hold. The methods share the cursor i_, which moves past what has been accepted. An error comes
 * back as nullopt and is passed up at once, so a caller gets a whole tree or nothing, never part
 * of one.
 */
#include "foundation/Json.h"

#include <cstdlib>
#include <string>

namespace fnd {

namespace {

// Bounds the recursion of value(), so deeply nested input fails instead of exhausting the stack.
// The outermost value has depth 0, so a value inside 64 arrays is still read and one inside 65 is
// not.
constexpr int kMaxDepth = 64;

class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) {}

    std::optional<PlistValue> document() {
        auto v = value(0);
        // Trailing white space is skipped before the end check, so a final newline passes while
        // "{} 1" is refused.
        space();
        if (!v || i_ != t_.size()) return std::nullopt;
        return v;
    }

private:
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        space();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    // Reads four hex digits, most significant first, each shifting the earlier ones up by four
    // bits: "00e9" gives 0xE9. The length check up front covers the indexing in the loop.
    std::optional<unsigned> hex4() {
        if (i_ + 4 > t_.size()) return std::nullopt;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = t_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return v;
    }
    std::optional<std::string> str() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (i_ < t_.size()) {
            char c = t_[i_++];
            if (c == '"') return out;
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
            // fall below 0x20 and be refused as a control character.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i_ >= t_.size()) return std::nullopt;
            char e = t_[i_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    auto cp = hex4();
                    if (!cp) return std::nullopt;
                    unsigned code = *cp;
                    if (code >= 0xD800 && code < 0xDC00 && t_.substr(i_, 2) == "\\u") {
                        i_ += 2;
                        auto lo = hex4();
                        if (!lo) return std::nullopt;
                        if (*lo >= 0xDC00 && *lo < 0xE000)
                            code = 0x10000 + ((code - 0xD800) << 10) + (*lo - 0xDC00);
                        else
                            code = 0xFFFD;
                    } else if (code >= 0xD800 && code < 0xE000) {
                        // A half without its partner is no character and has no valid UTF-8 form,
                        // so U+FFFD stands in for it.
                        code = 0xFFFD;
                    }
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // Gathers the characters a number can have without checking their order; the test that the
    // conversion used up the whole text then refuses forms such as "1-2".
    std::optional<PlistValue> number() {
        size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        bool real = false;
        while (i_ < t_.size()) {
            char c = t_[i_];
            if (c >= '0' && c <= '9') {
                ++i_;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                real = true;
                ++i_;
            } else {
                break;
            }
        }
        std::string s(t_.substr(start, i_ - start));
        // value() comes here for any character it does not know, which leaves s empty. strtoll
        // would turn that into 0 with *end at the terminator, so it has to be refused first.
        if (s.empty() || s == "-") return std::nullopt;
        char* end = nullptr;
        if (!real) {
            errno = 0;
            long long v = std::strtoll(s.c_str(), &end, 10);
            // An integer too large for long long sets errno and falls through to be read as a
            // real: 9223372036854775808 becomes about 9.22e18.
            if (*end == 0 && errno == 0) return PlistValue(v);
        }
        double d = std::strtod(s.c_str(), &end);
        if (*end != 0) return std::nullopt;
        return PlistValue(d);
    }
    std::optional<PlistValue> value(int depth) {
        if (depth > kMaxDepth) return std::nullopt;
        space();
        if (i_ >= t_.size()) return std::nullopt;
        char c = t_[i_];
        if (c == '{') {
            ++i_;
            PlistValue d = PlistValue::dict();
            if (eat('}')) return d;
            do {
                auto k = str();
                if (!k || !eat(':')) return std::nullopt;
                auto v = value(depth + 1);
                if (!v) return std::nullopt;
                d.set(*k, std::move(*v));
            } while (eat(','));
            if (!eat('}')) return std::nullopt;
            return d;
        }
        if (c == '[') {
            ++i_;
            PlistValue a = PlistValue::array();
            if (eat(']')) return a;
            // A comma must be followed by another value, so "[1,]" fails: value() meets the
            // bracket and number() finds nothing to read.
            do {
                auto v = value(depth + 1);
                if (!v) return std::nullopt;
                a.append(std::move(*v));
            } while (eat(','));
            if (!eat(']')) return std::nullopt;
            return a;
        }
        if (c == '"') {
            auto s = str();
            if (!s) return std::nullopt;
            return PlistValue(std::move(*s));
        }
        if (literal("true")) return PlistValue(true);
        if (literal("false")) return PlistValue(false);
        if (literal("null")) return PlistValue(std::string());
        return number();
    }

    std::string_view t_;
    size_t i_ = 0;
};

}  // namespace

std::optional<PlistValue> parseJson(std::string_view text) {
    return Reader(text).document();
}

}  // namespace fnd
