#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"

namespace {

using fnd::DateFormatter;

// 2025-12-18 00:00:00 UTC, 08:00 in Shanghai.
constexpr double kThursday = 1766016000;

// The device time zone is Asia/Shanghai, pinned for every test program whatever the environment says.
class DateFormatterTest : public ::testing::Test {};

TEST_F(DateFormatterTest, FormatsInTheDeviceTimeZone) {
    struct Case {
        const char* pattern;
        double seconds;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", kThursday, "2025-12-18 08:00:00"},
        {"yyyy/MM/dd HH:mm:ss", kThursday + 16 * 3600 + 59.9, "2025/12/19 00:00:59"},
        {"MM-dd", kThursday - 9 * 3600, "12-17"},
        {"yyyy-MM-dd HH:mm", 0, "1970-01-01 08:00"},
        {"MM/dd/yyyy hh:mm", kThursday + 14 * 3600, "12/18/2025 10:00"},
        {"yyyy-MM-dd", -2209017943, "1900-01-01"},
    };
    for (auto& c : cases) {
        DateFormatter f;
        f.setDateFormat(c.pattern);
        EXPECT_EQ(f.stringFromDate(c.seconds), c.text) << c.pattern;
    }
}

TEST_F(DateFormatterTest, FormatsTheManualClocksWallTime) {
    fnd::ManualClockScope clock(kThursday);
    clock.advance(90);
    EXPECT_EQ(fnd::now(), kThursday + 90);
    DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.stringFromDate(fnd::now()), "2025-12-18 08:01:30");
}

TEST_F(DateFormatterTest, ReadsOnlyTextsThatMatchThePatternWhole) {
    DateFormatter f;
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.dateFromString("2025-12-18 08:00:00"), kThursday);
    EXPECT_EQ(f.dateFromString("1970-01-01 08:00:00"), 0.0);
    for (const char* bad : {"", "abc", "2025-12-18", "2025-12-18 08:00:00 extra", "2025-13-45 00:00:00",
                            "2025-02-30 00:00:00", "2025/12/18 08:00:00"})
        EXPECT_EQ(f.dateFromString(bad), std::nullopt) << bad;

    DateFormatter day;
    day.setDateFormat("yyyy-MM-dd");
    auto birthday = day.dateFromString("1900-01-01");
    ASSERT_TRUE(birthday);
    EXPECT_EQ(day.stringFromDate(*birthday), "1900-01-01");
}

TEST_F(DateFormatterTest, LocaleDefaultsToChineseAndCanBeChanged) {
    DateFormatter f;
    EXPECT_EQ(f.locale(), "zh_CN");
    f.setDateFormat("MMM d EEEE");
    EXPECT_EQ(f.stringFromDate(kThursday), "12月 18 星期四");
    f.setLocale("en_US");
    EXPECT_EQ(f.stringFromDate(kThursday), "Dec 18 Thursday");
}

TEST_F(DateFormatterTest, WithoutAPatternThereIsNothingToWriteOrRead) {
    DateFormatter f;
    EXPECT_EQ(f.stringFromDate(kThursday), "");
    EXPECT_EQ(f.dateFromString("2025-12-18"), std::nullopt);
}

}  // namespace
