#pragma once
// Dates written and read with patterns in the Unicode syntax ("yyyy-MM-dd HH:mm:ss", "MM-dd",
// "MM/dd/yyyy hh:mm"), in the device's time zone (the C library's, which follows TZ) and a locale
// ("zh_CN" unless set). Dates are seconds since 1970, on the Gregorian calendar, in the years 1 to 9999;
// a date outside them is written as the empty text and never read.
//
// Pattern letters, a run of one letter being one field:
//   y     year: "y" as is, "yy" its last two digits, longer runs padded with zeros ("yyyy" 2025)
//   Y     the year of the week, padded the same: the week holding 1 January belongs to the new year,
//         weeks starting on Monday in Chinese and on Sunday in English ("YYY" of 2025-12-30 is 2026)
//   M     month: "M" 1-12, "MM" 01-12, "MMM" "12月" / "Dec", "MMMM" "十二月" / "December"
//   d     day of the month;  H  hour 0-23;  h  hour 1-12;  m  minute;  s  second
//   E     weekday: "E" to "EEE" "周四" / "Thu", "EEEE" "星期四" / "Thursday"
// Numeric fields are padded with zeros to the run's length, of at most nine letters. Text in single quotes is
// written as it stands ("''" is a quote); other characters that are not letters are written as they are. Any
// other letter, or a run longer than listed, makes the pattern unusable: nothing is written or read, and a
// warning is logged.
//
// The locale chooses the names: one starting "en" English, every other Chinese.
//
// Reading is strict: the whole text must match the pattern, otherwise there is no date. It reads the
// numeric fields y (not "yy"), M, d, H, m and s; a pattern with another field reads nothing. Before a
// field white space is skipped, a space in the pattern matches one or more white space characters, and
// digits of any script count. A field takes all the digits that follow (exactly its run's length when
// the next field abuts it); d, m and s need at least their run's length. Values must exist: month 1-12,
// day within its month, hour 0-23, minute and second 0-59, and a wall time the clocks skip over has no
// date. A wall time shown twice is the later instant. Fields the pattern leaves out are those of
// 1970-01-01 00:00:00.
#include <memory>
#include <optional>
#include <string>

namespace fnd {

// The clock's wall time: seconds since 1970 (the manual clock's in tests).
double now();

class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    void setDateFormat(const std::string& pattern);
    const std::string& dateFormat() const { return pattern_; }
    // A locale identifier such as "zh_CN" or "en_US".
    void setLocale(const std::string& locale);
    const std::string& locale() const { return locale_; }

    // The empty text when no pattern is set or it is not usable.
    std::string stringFromDate(double seconds) const;
    // The same with a formatter of the pattern (in "zh_CN") made once per thread and kept: for lists
    // that write a date on each of thousands of rows.
    static std::string format(const std::string& pattern, double seconds);
    std::optional<double> dateFromString(const std::string& text) const;

private:
    void rebuild();

    std::string pattern_;
    std::string locale_ = "zh_CN";
    struct Impl;
    std::unique_ptr<Impl> format_;
};

}  // namespace fnd
