#include "foundation/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <unordered_map>

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace fnd {

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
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
    format_.reset();
    if (pattern_.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(pattern_), icu::Locale::createFromName(locale_.c_str()), status);
    if (U_FAILURE(status)) {
        Log::warning("date format \"%s\" not usable: %s", pattern_.c_str(), u_errorName(status));
        return;
    }
    format->adoptTimeZone(icu::TimeZone::createDefault());
    format->setLenient(false);
    format_ = std::make_unique<Impl>();
    format_->format = std::move(format);
}

std::string DateFormatter::stringFromDate(double seconds) const {
    if (!format_ || !std::isfinite(seconds)) return {};
    icu::UnicodeString text;
    format_->format->format(static_cast<UDate>(seconds * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string DateFormatter::format(const std::string& pattern, double seconds) {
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
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition pos(0);
    UDate date = format_->format->parse(input, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return date / 1000.0;
}

}  // namespace fnd
