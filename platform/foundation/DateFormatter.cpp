/*
 * Turns instants into text and text into instants through a pattern compiled into a list of
 * tokens, each a field or a stretch of literal text. Setting the pattern or the locale rebuilds
 * that list, and an unusable pattern leaves no compiled form, which both directions test for
 * first. Writing shifts the instant by the device zone's offset, splits it into calendar fields
 * and appends token by token. Reading walks the same tokens over the text, collects the numbers,
 * checks their ranges and only then asks the zone for the instant.
 */
#include "foundation/DateFormatter.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/CharacterClass.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TimeZone.h"
#include "foundation/Utf16.h"

namespace fnd {

namespace {

constexpr int64_t kDay = 86400;
constexpr int kFirstYear = 1, kLastYear = 9999;

// A field has a letter, its run length and no text; a literal has letter 0 and its text. "yyyy-MM"
// becomes y with count 4, the text "-", and M with count 2.
struct Token {
    char letter = 0;  // 0 for literal text
    int count = 0;
    std::string text;
};

struct Names {
    const char* shortMonths[12];
    const char* longMonths[12];
    const char* shortWeekdays[7];  // from Sunday
    const char* longWeekdays[7];
    unsigned firstWeekday;  // 0 Sunday, 1 Monday
};

constexpr Names kChinese = {
    {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
    {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"},
    {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
    {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
    1,
};

constexpr Names kEnglish = {
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    0,
};

// The longest run each letter may have.
int maxCount(char letter) {
    switch (letter) {
        case 'y':
        case 'Y':
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's':
            return 9;
        case 'M':
        case 'E':
            return 4;
        // Zero makes even a single letter too long a run, which is how compile refuses letters
        // that are not listed.
        default:
            return 0;
    }
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The pattern's fields and literal texts; nothing when a letter or a run is not one written here.
std::optional<std::vector<Token>> compile(const std::string& pattern) {
    std::vector<Token> tokens;
    auto literal = [&tokens](char c) {
        // A new literal starts only at the beginning or after a field, so neighbouring characters,
        // quoted or not, share one token.
        if (tokens.empty() || tokens.back().letter) tokens.push_back({});
        tokens.back().text.push_back(c);
    };
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal('\'');
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote, "''" inside being one quote.
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] != '\'') {
                    literal(pattern[i]);
                } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                    literal('\'');
                    ++i;
                } else {
                    break;
                }
            }
            // Steps past the closing quote. If the pattern ends without one, the quoted text runs
            // to the end and i lands beyond the size, which ends the loop.
            ++i;
            continue;
        }
        // The bytes of a multi-byte UTF-8 character are not letters here, so they go into the
        // literal one after another and the character stays whole; "年" needs no quotes.
        if (!isLetter(c)) {
            literal(c);
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (int(run) > maxCount(c)) return std::nullopt;
        tokens.push_back({c, int(run), {}});
        i += run;
    }
    return tokens;
}

// A local date and time on the Gregorian calendar.
struct Civil {
    int64_t days;  // since 1970-01-01
    int year;
    unsigned month, day, weekday;  // weekday 0 for Sunday
    int hour, minute, second;
};

Civil civilOf(int64_t wall) {
    using namespace std::chrono;
    Civil c{};
    // Division rounds toward zero, so a negative time with a remainder belongs one day earlier: -1
    // gives day -1 and a rest of 86399, which is 1969-12-31 23:59:59.
    c.days = wall / kDay - (wall % kDay < 0 ? 1 : 0);
    const int64_t rest = wall - c.days * kDay;
    const sys_days day{std::chrono::days{c.days}};
    const year_month_day ymd{day};
    c.year = int(ymd.year());
    c.month = unsigned(ymd.month());
    c.day = unsigned(ymd.day());
    c.weekday = weekday{day}.c_encoding();
    c.hour = int(rest / 3600);
    c.minute = int(rest / 60 % 60);
    c.second = int(rest % 60);
    return c;
}

int64_t daysOf(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
        .time_since_epoch()
        .count();
}

unsigned daysInMonth(int year, unsigned month) {
    using namespace std::chrono;
    // The month must be 1 to 12; dateFromString checks it before calling.
    return unsigned((std::chrono::year{year} / std::chrono::month{month} / last).day());
}

// The year a date's week belongs to: the week holding 1 January is the first of its year.
int weekYear(const Civil& c, unsigned firstWeekday) {
    // Only the next 1 January matters, since an earlier date of the year cannot fall in a later
    // week year. For 2025-12-30 it is 2026-01-01, day 20454, a Thursday (4). With weeks from
    // Monday the week starts (4 + 7 - 1) % 7 = 3 days before, on 29 December, so the date belongs
    // to 2026.
    const int64_t newYear = daysOf(c.year + 1, 1, 1);
    // 11 is Thursday's 4 plus 7; the extra week keeps the sum positive when newYear lies before
    // 1970 and its remainder is negative.
    const auto newYearWeekday = unsigned((newYear % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    const int64_t weekStart = newYear - int64_t((newYearWeekday + 7 - firstWeekday) % 7);
    return c.days >= weekStart ? c.year + 1 : c.year;
}

void appendNumber(std::string& out, long long value, int width) {
    char buf[32];
    // The width is a minimum and cuts nothing: 2025 is "2025" at width 1 and "002025" at width 6.
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    out += buf;
}

void appendYear(std::string& out, int year, int count) {
    if (count == 2)
        appendNumber(out, year % 100, 2);
    else
        appendNumber(out, year, count);
}

// The character at text[i] and its length in bytes; an ill-formed sequence reads as U+FFFD.
char32_t characterAt(std::string_view text, size_t i, size_t& length) {
    // Callers keep i below text.size(), so there is at least one byte to decode.
    const auto d = utf8step::decode(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i);
    length = d.length;
    // U+FFFD is neither white space nor a digit, so ill-formed bytes stop the scans that use this.
    return d.step == utf8step::Step::Valid ? d.codePoint : U'\uFFFD';
}

size_t skipWhiteSpace(std::string_view text, size_t i) {
    while (i < text.size()) {
        size_t length = 0;
        if (!chars::isWhiteSpace(characterAt(text, i, length))) break;
        i += length;
    }
    // An unchanged index tells the caller that there was no white space at i.
    return i;
}

// Accepts literals and the numeric fields that can be read back without doubt: "yy" has lost the
// century, "MMM" and "MMMM" are names, and "h" does not tell morning from afternoon.
bool isReadable(const Token& t) {
    switch (t.letter) {
        case 0:
        case 'd':
        case 'H':
        case 'm':
        case 's':
            return true;
        case 'y':
            return t.count != 2;
        case 'M':
            return t.count <= 2;
        default:
            return false;
    }
}

}  // namespace

struct DateFormatter::Impl {
    std::vector<Token> tokens;
    // Points at one of the two static tables, so there is nothing to free.
    const Names* names = &kChinese;
};

double now() {
    return Clock::current().wallNow();
}

DateFormatter::DateFormatter() = default;
DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(const std::string& pattern) {
    pattern_ = pattern;
    rebuild();
}

void DateFormatter::setLocale(const std::string& locale) {
    locale_ = locale;
    rebuild();
}

void DateFormatter::rebuild() {
    // Dropped first, so that an empty or unusable pattern does not leave the previous one in
    // effect.
    format_.reset();
    if (pattern_.empty()) return;
    auto tokens = compile(pattern_);
    if (!tokens) {
        Log::warning("date format \"%s\" not usable: a letter or run of letters that is not written here",
                     pattern_.c_str());
        return;
    }
    format_ = std::make_unique<Impl>();
    format_->tokens = std::move(*tokens);
    // Only the first two characters count, and their case matters: "en_GB" is English, "EN_GB"
    // gets the Chinese names.
    format_->names = locale_.compare(0, 2, "en") == 0 ? &kEnglish : &kChinese;
}

std::string DateFormatter::stringFromDate(double seconds) const {
    if (!format_ || !std::isfinite(seconds)) return {};
    // Well beyond the years written; keeps the arithmetic below in range.
    if (std::abs(seconds) > 9e11) return {};
    // Rounded down rather than toward zero, so that -0.5 falls in the last second of 1969 and not
    // the first of 1970.
    const auto instant = static_cast<int64_t>(std::floor(seconds));
    const Civil c = civilOf(instant + TimeZone::device()->offsetAt(instant));
    // Tested on the local year, because the zone's offset can carry an instant across either
    // bound.
    if (c.year < kFirstYear || c.year > kLastYear) return {};
    const Names& names = *format_->names;
    std::string out;
    for (const Token& t : format_->tokens) {
        switch (t.letter) {
            case 0:
                out += t.text;
                break;
            case 'y':
                appendYear(out, c.year, t.count);
                break;
            case 'Y':
                appendYear(out, weekYear(c, names.firstWeekday), t.count);
                break;
            case 'M':
                if (t.count <= 2)
                    appendNumber(out, c.month, t.count);
                else
                    out += (t.count == 3 ? names.shortMonths : names.longMonths)[c.month - 1];
                break;
            case 'E':
                out += (t.count <= 3 ? names.shortWeekdays : names.longWeekdays)[c.weekday];
                break;
            case 'd':
                appendNumber(out, c.day, t.count);
                break;
            case 'H':
                appendNumber(out, c.hour, t.count);
                break;
            case 'h':
                // Hours 0 and 12 are both written as 12, while 15 becomes 3.
                appendNumber(out, c.hour % 12 == 0 ? 12 : c.hour % 12, t.count);
                break;
            case 'm':
                appendNumber(out, c.minute, t.count);
                break;
            case 's':
                appendNumber(out, c.second, t.count);
                break;
        }
    }
    return out;
}

std::string DateFormatter::format(const std::string& pattern, double seconds) {
    // One map per thread needs no lock. An entry stays for the thread's life, an unusable
    // pattern's too, so its warning is logged once per thread and not for each row.
    thread_local std::unordered_map<std::string, std::unique_ptr<DateFormatter>> kept;
    auto& formatter = kept[pattern];
    if (!formatter) {
        formatter = std::make_unique<DateFormatter>();
        formatter->setDateFormat(pattern);
    }
    return formatter->stringFromDate(seconds);
}

std::optional<double> DateFormatter::dateFromString(const std::string& text) const {
    if (!format_) return std::nullopt;
    const auto& tokens = format_->tokens;
    // One unreadable field rules out the pattern whatever the text, so this comes before any
    // reading.
    for (const Token& t : tokens)
        if (!isReadable(t)) return std::nullopt;

    long long year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    const std::string_view in = text;
    size_t i = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (!t.letter) {
            for (size_t j = 0; j < t.text.size();) {
                const unsigned char c = static_cast<unsigned char>(t.text[j]);
                // A run of ASCII white space in the pattern counts as a single demand: two spaces
                // there still match one or more white space characters of any kind in the text.
                if (c < 0x80 && chars::isWhiteSpace(c)) {
                    while (j < t.text.size() && static_cast<unsigned char>(t.text[j]) < 0x80 &&
                           chars::isWhiteSpace(static_cast<unsigned char>(t.text[j])))
                        ++j;
                    const size_t after = skipWhiteSpace(in, i);
                    if (after == i) return std::nullopt;
                    i = after;
                } else {
                    // Other literals are compared byte by byte, so case matters and a multi-byte
                    // character must match in full.
                    if (i >= in.size() || in[i] != t.text[j]) return std::nullopt;
                    ++i;
                    ++j;
                }
            }
            continue;
        }
        i = skipWhiteSpace(in, i);
        // A field right after another takes only its own run of digits.
        const bool abutting = k + 1 < tokens.size() && tokens[k + 1].letter;
        long long value = 0;
        int digits = 0;
        // With "yyyyMMdd", "20250131" splits into 2025, 01 and 31. The last field has no
        // neighbour, so it would also take any digits after that.
        while (i < in.size() && (!abutting || digits < t.count)) {
            size_t length = 0;
            const int digit = chars::decimalDigitValue(characterAt(in, i, length));
            if (digit < 0) break;
            // No field's value needs more; a longer number is no date.
            if (value > 100000000) return std::nullopt;
            // value is at most 100,000,000 here, so the result cannot pass 1,000,000,009 and still
            // fits an int.
            value = value * 10 + digit;
            ++digits;
            i += length;
        }
        if (digits == 0) return std::nullopt;
        // y, M and H may be shorter than their run: "MM" reads "3", while "dd" wants "03".
        const bool needsRun = t.letter == 'd' || t.letter == 'm' || t.letter == 's';
        if (needsRun && digits < t.count) return std::nullopt;
        // A letter that occurs twice in the pattern keeps the value read last.
        switch (t.letter) {
            case 'y':
                year = value;
                break;
            case 'M':
                month = value;
                break;
            case 'd':
                day = value;
                break;
            case 'H':
                hour = value;
                break;
            case 'm':
                minute = value;
                break;
            case 's':
                second = value;
                break;
        }
    }
    // Anything left over, even trailing white space, means the text does not match.
    if (i != in.size()) return std::nullopt;
    // The order matters: daysInMonth builds a calendar date, so the year and month have to be in
    // range before it runs.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(int(year), unsigned(month)) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Seconds since 1970 as if the local time were UTC: 1970-01-02 01:00:00 gives 86400 + 3600 =
    // 90000.
    const int64_t wall =
        daysOf(int(year), unsigned(month), unsigned(day)) * kDay + hour * 3600 + minute * 60 + second;
    // The offset depends on the very instant sought, so the zone does this step; a wall time that
    // the clocks skip comes back empty.
    auto instant = TimeZone::device()->instantOf(wall, TimeZone::Skipped::Rejected);
    if (!instant) return std::nullopt;
    return static_cast<double>(*instant);
}

}  // namespace fnd
