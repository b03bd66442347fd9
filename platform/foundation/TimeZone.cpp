#include "foundation/TimeZone.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fnd {
namespace {

constexpr int64_t kDay = 86400;

int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{int(year)} / std::chrono::month{month} / std::chrono::day{day}}
        .time_since_epoch()
        .count();
}

// Days since 1970 to the proleptic Gregorian year.
int64_t yearOfDays(int64_t days) {
    using namespace std::chrono;
    return int(year_month_day{sys_days{std::chrono::days{days}}}.year());
}

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

class FixedZone final : public TimeZone {
public:
    explicit FixedZone(int offset) : offset_(offset) {}
    int offsetAt(int64_t) const override { return offset_; }

private:
    int offset_;
};

class DeviceZone final : public TimeZone {
public:
    int offsetAt(int64_t instant) const override {
        const auto t = static_cast<std::time_t>(instant);
        std::tm local{};
        if (!localtime_r(&t, &local)) return 0;
        return static_cast<int>(local.tm_gmtoff);
    }
};

// The rule of a POSIX TZ text ("CST-6CDT,M3.2.0,M11.1.0"), which a zone file's footer gives for the
// instants after its last listed change.
struct PosixRule {
    struct Date {
        char kind = 'M';  // 'J': day 1-365 without 29 February; 'D': day 0-365; 'M': month.week.weekday
        int a = 0, b = 0, c = 0;
        int time = 7200;  // seconds after local midnight, -167 to 167 hours
    };
    int standard = 0;  // seconds east of UTC
    bool hasDaylight = false;
    int daylight = 0;
    Date start, end;

    // Wall seconds, since the year's local 1 January, at which a date of the year falls.
    static int64_t dayOfYear(const Date& d, int64_t year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int64_t jan1 = daysFromCivil(year, 1, 1);
        int64_t day;
        if (d.kind == 'J') {
            day = d.a - 1 + (leap && d.a >= 60 ? 1 : 0);
        } else if (d.kind == 'D') {
            day = d.a;
        } else {
            const int64_t first = daysFromCivil(year, unsigned(d.a), 1);
            const int64_t weekdayOfFirst = (first % 7 + 11) % 7;  // 1970-01-01 was a Thursday (4)
            int64_t dom = 1 + (d.c - weekdayOfFirst + 7) % 7 + int64_t(d.b - 1) * 7;
            static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const int length = kDays[d.a - 1] + (d.a == 2 && leap ? 1 : 0);
            while (dom > length) dom -= 7;
            day = first - jan1 + dom - 1;
        }
        return day * kDay + d.time;
    }

    int offsetAt(int64_t instant) const {
        if (!hasDaylight) return standard;
        // Beyond some thirty thousand years the calendar's year no longer fits; the rule is the same.
        instant = std::clamp<int64_t>(instant, -900000000000, 900000000000);
        const int64_t year = yearOfDays(floorDiv(instant + standard, kDay));
        const int64_t jan1 = daysFromCivil(year, 1, 1) * kDay;
        // The start is written in standard time, the end in daylight time.
        const int64_t on = jan1 + dayOfYear(start, year) - standard;
        const int64_t off = jan1 + dayOfYear(end, year) - daylight;
        const bool inDaylight =
            on < off ? (instant >= on && instant < off) : !(instant >= off && instant < on);
        return inDaylight ? daylight : standard;
    }
};

class RuleParser {
public:
    explicit RuleParser(std::string_view text) : s_(text) {}

    std::optional<PosixRule> parse() {
        PosixRule rule;
        if (!name()) return std::nullopt;
        auto standard = offset();
        if (!standard) return std::nullopt;
        rule.standard = -*standard;
        if (done()) return rule;
        if (!name()) return std::nullopt;
        rule.hasDaylight = true;
        rule.daylight = rule.standard + 3600;
        if (!done() && s_[i_] != ',') {
            auto daylight = offset();
            if (!daylight) return std::nullopt;
            rule.daylight = -*daylight;
        }
        if (done()) {
            // No rule given: the one POSIX names as the default.
            rule.start = {'M', 3, 2, 0, 7200};
            rule.end = {'M', 11, 1, 0, 7200};
            return rule;
        }
        if (!take(',') || !date(rule.start) || !take(',') || !date(rule.end) || !done()) return std::nullopt;
        return rule;
    }

private:
    bool done() const { return i_ >= s_.size(); }
    bool take(char c) {
        if (done() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    static bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool name() {
        const size_t from = i_;
        if (take('<')) {
            while (!done() && s_[i_] != '>') ++i_;
            return take('>') && i_ - from >= 5;
        }
        while (!done() && isAlpha(s_[i_])) ++i_;
        return i_ - from >= 3;
    }

    std::optional<int> number(int max) {
        if (done() || !isDigit(s_[i_])) return std::nullopt;
        int value = 0;
        while (!done() && isDigit(s_[i_])) {
            value = value * 10 + (s_[i_++] - '0');
            if (value > max) return std::nullopt;
        }
        return value;
    }

    // [+-]hh[:mm[:ss]] in seconds, hours up to `maxHours`.
    std::optional<int> clock(int maxHours) {
        int sign = 1;
        if (take('-'))
            sign = -1;
        else
            take('+');
        auto h = number(maxHours);
        if (!h) return std::nullopt;
        int seconds = *h * 3600;
        if (take(':')) {
            auto m = number(59);
            if (!m) return std::nullopt;
            seconds += *m * 60;
            if (take(':')) {
                auto sec = number(59);
                if (!sec) return std::nullopt;
                seconds += *sec;
            }
        }
        return sign * seconds;
    }

    std::optional<int> offset() { return clock(24); }

    bool date(PosixRule::Date& d) {
        if (take('J')) {
            auto n = number(365);
            if (!n || *n < 1) return false;
            d = {'J', *n, 0, 0, 7200};
        } else if (take('M')) {
            auto m = number(12);
            if (!m || *m < 1 || !take('.')) return false;
            auto w = number(5);
            if (!w || *w < 1 || !take('.')) return false;
            auto wd = number(6);
            if (!wd) return false;
            d = {'M', *m, *w, *wd, 7200};
        } else {
            auto n = number(365);
            if (!n) return false;
            d = {'D', *n, 0, 0, 7200};
        }
        if (take('/')) {
            auto t = clock(167);
            if (!t) return false;
            d.time = *t;
        }
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
};

// A zone read from a file of the zone database (the TZif form): its listed changes, and the rule of its
// footer for the instants after them. Leap-second records are skipped.
class FileZone final : public TimeZone {
public:
    static std::shared_ptr<const FileZone> read(std::string_view data);

    int offsetAt(int64_t instant) const override {
        // With no changes listed the footer's rule, if any, holds throughout.
        if (times_.empty()) return rule_ ? rule_->offsetAt(instant) : first_;
        if (instant < times_.front()) return first_;
        if (instant >= times_.back() && rule_) return rule_->offsetAt(instant);
        const auto after = std::upper_bound(times_.begin(), times_.end(), instant);
        return offsets_[size_t(after - times_.begin()) - 1];
    }

private:
    std::vector<int64_t> times_;
    std::vector<int> offsets_;  // in force from the change at the same index
    int first_ = 0;             // before the first change
    std::optional<PosixRule> rule_;
};

class Bytes {
public:
    explicit Bytes(std::string_view data) : d_(data) {}
    bool has(size_t n) const { return n <= d_.size() - i_; }
    size_t at() const { return i_; }
    void skip(size_t n) { i_ += n; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(d_[i_++]);
        return v;
    }
    int64_t i64() {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v = (v << 8) | static_cast<unsigned char>(d_[i_++]);
        return static_cast<int64_t>(v);
    }
    unsigned char u8() { return static_cast<unsigned char>(d_[i_++]); }
    std::string_view rest() const { return d_.substr(i_); }

private:
    std::string_view d_;
    size_t i_ = 0;
};

std::shared_ptr<const FileZone> FileZone::read(std::string_view data) {
    struct Counts {
        uint32_t isut, isstd, leap, time, type, chars;
    };
    auto header = [](Bytes& b, Counts& c, char& version) {
        if (!b.has(44) || b.rest().substr(0, 4) != "TZif") return false;
        b.skip(4);
        version = static_cast<char>(b.u8());
        b.skip(15);
        c = {b.u32(), b.u32(), b.u32(), b.u32(), b.u32(), b.u32()};
        // The counts a well-formed file can hold; the block's size is checked against the data below.
        return c.type >= 1 && c.type <= 256 && c.chars >= 1 && c.time <= 100000 && c.leap <= 100000 &&
               (c.isut == 0 || c.isut == c.type) && (c.isstd == 0 || c.isstd == c.type);
    };
    auto blockSize = [](const Counts& c, size_t timeBytes) {
        return size_t(c.time) * (timeBytes + 1) + size_t(c.type) * 6 + c.chars +
               size_t(c.leap) * (timeBytes + 4) + c.isstd + c.isut;
    };

    Bytes b(data);
    Counts c{};
    char version = 0;
    if (!header(b, c, version)) return nullptr;
    size_t timeBytes = 4;
    if (version >= '2') {
        // The second block, with 64-bit times, is the one read.
        if (!b.has(blockSize(c, 4))) return nullptr;
        b.skip(blockSize(c, 4));
        char again = 0;
        if (!header(b, c, again)) return nullptr;
        timeBytes = 8;
    }
    if (!b.has(blockSize(c, timeBytes))) return nullptr;

    auto zone = std::make_shared<FileZone>();
    zone->times_.reserve(c.time);
    for (uint32_t k = 0; k < c.time; ++k) {
        const int64_t t = timeBytes == 8 ? b.i64() : static_cast<int32_t>(b.u32());
        if (!zone->times_.empty() && t <= zone->times_.back()) return nullptr;
        zone->times_.push_back(t);
    }
    std::vector<unsigned char> index(c.time);
    for (auto& k : index) k = b.u8();
    std::vector<int> offsets(c.type);
    for (auto& o : offsets) {
        const auto utoff = static_cast<int32_t>(b.u32());
        b.skip(2);  // daylight flag, abbreviation index
        if (utoff < -89999 || utoff > 93599) return nullptr;
        o = utoff;
    }
    for (auto k : index) {
        if (k >= c.type) return nullptr;
        zone->offsets_.push_back(offsets[k]);
    }
    zone->first_ = offsets[0];
    b.skip(c.chars + size_t(c.leap) * (timeBytes + 4) + c.isstd + c.isut);
    if (timeBytes == 8) {
        const std::string_view footer = b.rest();
        if (footer.size() >= 2 && footer[0] == '\n') {
            const size_t end = footer.find('\n', 1);
            if (end != std::string_view::npos && end > 1) {
                zone->rule_ = RuleParser(footer.substr(1, end - 1)).parse();
                if (!zone->rule_) return nullptr;
            }
        }
    }
    return zone;
}

bool plainIdentifier(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    size_t from = 0;
    while (from <= id.size()) {
        size_t to = id.find('/', from);
        if (to == std::string_view::npos) to = id.size();
        const std::string_view part = id.substr(from, to - from);
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part) {
            const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                            (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '+' || ch == '-';
            if (!ok) return false;
        }
        from = to + 1;
    }
    return true;
}

std::shared_ptr<const TimeZone> load(std::string_view id) {
    if (!plainIdentifier(id)) return nullptr;
    const char* dir = std::getenv("TZDIR");
    std::string path = dir && *dir ? dir : "/usr/share/zoneinfo";
    path += '/';
    path += id;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // Zone files are a few kilobytes; anything far larger is not one.
    constexpr size_t kMaxFile = 1 << 20;
    std::string data(kMaxFile + 1, '\0');
    in.read(data.data(), std::streamsize(data.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got > kMaxFile) return nullptr;
    data.resize(got);
    return TimeZone::fromZoneFile(data);
}

}  // namespace

std::shared_ptr<const TimeZone> TimeZone::fromZoneFile(std::string_view bytes) {
    return FileZone::read(bytes);
}

std::shared_ptr<const TimeZone> TimeZone::device() {
    static const auto zone = std::make_shared<const DeviceZone>();
    return zone;
}

std::shared_ptr<const TimeZone> TimeZone::utc() {
    static const auto zone = std::make_shared<const FixedZone>(0);
    return zone;
}

std::shared_ptr<const TimeZone> TimeZone::named(std::string_view identifier) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TimeZone>, std::less<>> kept;
    {
        std::lock_guard lock(mutex);
        if (auto it = kept.find(identifier); it != kept.end()) return it->second;
    }
    auto zone = load(identifier);
    std::lock_guard lock(mutex);
    // A handful of zones is all a program asks for; a caller asking for many does not grow this forever.
    if (kept.size() >= 64) kept.clear();
    kept.emplace(std::string(identifier), zone);
    return zone;
}

std::optional<int64_t> TimeZone::instantOf(int64_t wall, Skipped skipped) const {
    // Every offset in force within a day and a bit of the wall time (offsets stay within ±26 hours),
    // sampled often enough to meet each period of one offset.
    std::vector<int> offsets;
    for (int k = -5; k <= 5; ++k) {
        const int o = offsetAt(wall + int64_t(k) * 6 * 3600);
        if (std::find(offsets.begin(), offsets.end(), o) == offsets.end()) offsets.push_back(o);
    }
    std::optional<int64_t> found;
    for (int o : offsets) {
        const int64_t t = wall - o;
        if (offsetAt(t) == o && (!found || t > *found)) found = t;
    }
    if (found || skipped == Skipped::Rejected) return found;
    // In a gap the clocks went forward, so the offset before it is the smaller one.
    return wall - *std::min_element(offsets.begin(), offsets.end());
}

}  // namespace fnd
