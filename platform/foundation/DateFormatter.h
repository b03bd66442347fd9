#pragma once
// Dates written and read with patterns in the Unicode syntax ("yyyy-MM-dd HH:mm:ss", "MM-dd",
// "MM/dd/yyyy hh:mm"), in the device's time zone (ICU's default, which follows TZ) and a locale
// ("zh_CN" unless set). Dates are seconds since 1970. Reading is strict: the whole text must match
// the pattern, otherwise there is no date.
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

    // The empty text when no pattern is set.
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
