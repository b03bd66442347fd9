/*
 * Pins down how fnd::DateFormatter turns seconds since 1970 into text and text back into seconds.
 * Most tests run tables of pattern, input and expected result, with a new formatter for each row
 * so that no pattern or locale carries over. The expected values rest on the rules of the Shanghai
 * zone, including its summer time and its odd offset before standard time, so they hold in that
 * zone alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/ScopedLogSink.h"

namespace {

using fnd::DateFormatter;

// 2025-12-18 00:00:00 UTC, 08:00 in Shanghai.
constexpr double kThursday = 1766016000;

// The device time zone is Asia/Shanghai, pinned for every test program whatever the environment says.
class DateFormatterTest : public ::testing::Test {};

// The zone's offset differs by era. The 1900 row is local midnight at 8 h 5 min 43 s ahead of UTC:
// -2208988800 - 29143 = -2209017943. A fixed eight hours would put it 343 seconds earlier, on the
// last day of 1899.
TEST_F(DateFormatterTest, FormatsInTheDeviceTimeZone) {
    struct Case {
        const char* pattern;
        // Fractions are dropped, not rounded: 08:00 plus 16 hours and 59.9 seconds gives 00:00:59
        // of the next day.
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
    // Moves the clock by hand, so the expected text does not depend on when the test runs:
    // 08:00:00 plus 90 seconds is 08:01:30.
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
    // Zero is a valid result, and differs from the nullopt that marks a text that could not be
    // read.
    EXPECT_EQ(f.dateFromString("1970-01-01 08:00:00"), 0.0);
    // These fail for different reasons: text missing, text left over, month 13, a 30 February, and
    // slashes where the pattern has hyphens.
    for (const char* bad : {"", "abc", "2025-12-18", "2025-12-18 08:00:00 extra", "2025-13-45 00:00:00",
                            "2025-02-30 00:00:00", "2025/12/18 08:00:00"})
        EXPECT_EQ(f.dateFromString(bad), std::nullopt) << bad;

    DateFormatter day;
    day.setDateFormat("yyyy-MM-dd");
    // Reading must use the same early offset as writing, or the way there and back could end on a
    // neighbouring day.
    auto birthday = day.dateFromString("1900-01-01");
    ASSERT_TRUE(birthday);
    EXPECT_EQ(day.stringFromDate(*birthday), "1900-01-01");
}

TEST_F(DateFormatterTest, LocaleDefaultsToChineseAndCanBeChanged) {
    DateFormatter f;
    EXPECT_EQ(f.locale(), "zh_CN");
    f.setDateFormat("MMM d EEEE");
    EXPECT_EQ(f.stringFromDate(kThursday), "12月 18 星期四");
    // The new locale applies to the pattern already set, which need not be given again.
    f.setLocale("en_US");
    EXPECT_EQ(f.stringFromDate(kThursday), "Dec 18 Thursday");
}

TEST_F(DateFormatterTest, WritesEachLetterAsItsRunAsks) {
    struct Case {
        // The number of letters is mostly a minimum width, filled with zeros: for 2025, y gives
        // 2025 and yyyyy gives 02025, while yy keeps the last two digits, 25. For M and E it also
        // picks the form, from number or short name to full name. A doubled quote writes one
        // quote, inside quoted text as well as outside.
        const char* pattern;
        // Decides the names and the first day of the week, and through that the year YYY writes:
        // Sunday 28 December 2025 is still 2025 in Chinese but already 2026 in English.
        const char* locale;
        // 1765987200 is kThursday less eight hours, so local midnight, and five minutes later
        // hh:mm gives 12:05. In September 1986 the clock falls back from 02:00 to 01:00 at
        // 527014800, which is 527016600 - 1800; one second earlier it still shows 01:59:59.
        double seconds;
        // Empty where the year would leave 1 to 9999. The last second written is 253402271999, and
        // the one after it begins the year 10000 in local time. 1e300, far past the range of a
        // 64-bit integer, has to end the same way.
        const char* text;
    } cases[] = {
        // Twelve-hour clock: midnight and noon are 12.
        {"hh:mm h", "zh_CN", 1765987200 + 5 * 60, "12:05 12"},
        {"hh:mm h", "zh_CN", kThursday + 4 * 3600 + 30 * 60, "12:30 12"},
        {"hh:mm h", "zh_CN", kThursday + 5 * 3600 + 5 * 60, "01:05 1"},
        {"y yy yyy yyyyy d ddd HHH", "zh_CN", kThursday, "2025 25 2025 02025 18 018 008"},
        {"M MM MMM MMMM E EEE EEEE", "zh_CN", kThursday, "12 12 12月 十二月 周四 周四 星期四"},
        {"M MM MMM MMMM E EEE EEEE", "en_US", kThursday, "12 12 Dec December Thu Thu Thursday"},
        {"MMMM d EEEE", "en_US", 0, "January 1 Thursday"},
        {"'at' HH''mm 'o''clock' yyyy", "zh_CN", kThursday, "at 08'00 o'clock 2025"},
        // The week holding 1 January is the new year's: weeks start on Monday in Chinese, Sunday in English.
        {"YYY-MM-dd", "zh_CN", 1766894400, "2025-12-28"},  // a Sunday
        {"YYY-MM-dd", "zh_CN", 1766980800, "2026-12-29"},  // the Monday after
        {"YYY-MM-dd", "en_US", 1766808000, "2025-12-27"},  // a Saturday
        {"YYY-MM-dd", "en_US", 1766894400, "2026-12-28"},
        {"YYY-MM-dd YY", "zh_CN", 1767412800, "2026-01-03 26"},
        // Month ends and leap years.
        {"yyyy-MM-dd", "zh_CN", 1709136000 + 86399, "2024-02-29"},
        {"yyyy-MM-dd", "zh_CN", 951753600, "2000-02-29"},
        {"yyyy-MM-dd", "zh_CN", 4107513600 - 1, "2100-02-28"},
        {"yyyy-MM-dd", "zh_CN", 4107513600, "2100-03-01"},
        // The device zone's summer time of 1986: clocks forward at 02:00 on 4 May, back at 02:00 on 14 Sep.
        {"yyyy-MM-dd HH:mm:ss", "zh_CN", 515527199, "1986-05-04 01:59:59"},
        {"yyyy-MM-dd HH:mm:ss", "zh_CN", 515527200, "1986-05-04 03:00:00"},
        {"yyyy-MM-dd HH:mm:ss", "zh_CN", 527016600 - 1801, "1986-09-14 01:59:59"},
        {"yyyy-MM-dd HH:mm:ss", "zh_CN", 527016600 - 1800, "1986-09-14 01:00:00"},
        // The years written are 1 to 9999.
        {"yyyy-MM-dd HH:mm:ss", "zh_CN", 253402271999, "9999-12-31 23:59:59"},
        {"yyyy-MM-dd HH:mm:ss", "zh_CN", 253402272000, ""},
        {"yyyy-MM-dd", "zh_CN", -62135596800 - 8 * 3600 - 343, "0001-01-01"},
        {"yyyy-MM-dd", "zh_CN", -62135596800 - 8 * 3600 - 344, ""},
        {"yyyy-MM-dd", "zh_CN", 1e300, ""},
    };
    for (auto& c : cases) {
        DateFormatter f;
        f.setDateFormat(c.pattern);
        f.setLocale(c.locale);
        EXPECT_EQ(f.stringFromDate(c.seconds), c.text) << c.pattern << " " << c.locale << " " << c.seconds;
    }
}

TEST_F(DateFormatterTest, ReadsFieldsStrictlyAndOnlyDatesThatExist) {
    struct Case {
        const char* pattern;
        // Where fields abut, a field stops at its own number of letters: 20251218 splits into
        // 2025, 12 and 18, while 2025121 leaves one digit for the day, which needs two. White
        // space is skipped before a field but not before a hyphen or at the end.
        const char* text;
        // Holds nullopt where the text must be refused. For the hour that occurs twice, 01:30 on
        // 14 September 1986 could be 527013000 in summer time or 527016600 after it, and the later
        // is expected. The text 08:30 alone means 1 January 1970 in local time, 00:30 UTC, hence
        // 1800.
        std::optional<double> seconds;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-02-29 23:59:59", 1709222399},
        {"yyyy-MM-dd HH:mm:ss", "2023-02-29 00:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2100-02-29 00:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2000-02-29 00:00:00", 951753600},
        {"yyyy-MM-dd HH:mm:ss", "2025-04-30 23:59:59", 1746028799},
        {"yyyy-MM-dd HH:mm:ss", "2025-04-31 00:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 24:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:60:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:00:60", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-00-18 08:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "0000-12-18 08:00:00", std::nullopt},
        // Clocks skipped 02:00-03:00 on 1986-05-04 and showed 01:00-02:00 twice on 1986-09-14.
        {"yyyy-MM-dd HH:mm:ss", "1986-05-04 02:30:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "1986-05-04 03:00:00", 515527200},
        {"yyyy-MM-dd HH:mm:ss", "1986-09-14 01:30:00", 527016600},  // the later
        // Month and hour take one digit or more, day, minute and second at least two; longer runs are read
        // whole.
        {"yyyy-MM-dd HH:mm:ss", "2025-1-18 8:00:00", 1737158400},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-5 08:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:5:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:00:5", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "02025-012-18 08:00:000", kThursday},
        {"yyyy-MM-dd HH:mm:ss", "123456789012-12-18 08:00:00", std::nullopt},
        // White space before a field and in the pattern's place; digits of other scripts.
        {"yyyy-MM-dd HH:mm:ss", " 2025-12-18\t08: 00:00", kThursday},
        {"yyyy-MM-dd HH:mm:ss", "\u00a02025-12-18  08:00:00", kThursday},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-1808:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025 -12-18 08:00:00", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:00:00 ", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:00:00\n", std::nullopt},
        {"yyyy-MM-dd HH:mm:ss", "\uff12\uff10\uff12\uff15-12-\u0661\u0668 08:00:00", kThursday},
        {"yyyy-MM-dd HH:mm:ss", "2025-12-18 08:00:00\xff", std::nullopt},
        // Fields left out are those of 1970-01-01 00:00:00; abutting fields take their own runs.
        {"HH:mm", "08:30", 1800},
        {"yyyyMMdd", "20251218", kThursday - 8 * 3600},
        {"yyyyMMdd", "2025121", std::nullopt},
        // Fields that are only written are not read.
        {"MMM d", "12月 18", std::nullopt},
        {"yy-MM-dd", "25-12-18", std::nullopt},
    };
    for (auto& c : cases) {
        DateFormatter f;
        f.setDateFormat(c.pattern);
        // Compares the optionals, so a refusal where a date is expected fails as well as the
        // reverse.
        EXPECT_EQ(f.dateFromString(c.text), c.seconds) << c.pattern << " [" << c.text << "]";
    }
}

TEST_F(DateFormatterTest, APatternWithALetterNotWrittenHereIsNotUsed) {
    std::vector<std::string> warnings;
    // Messages of other levels are left out, so they cannot disturb the count of warnings.
    fnd::ScopedLogSink sink([&](fnd::LogLevel level, std::string_view message) {
        if (level == fnd::LogLevel::Warning) warnings.emplace_back(message);
    });
    // Covers unknown letters and known ones in runs that are too long: MMMM can be written but
    // MMMMM cannot, and yyyyy can while ten in a row cannot.
    for (const char* pattern :
         {"yyyy-MM-dd a", "G yyyy", "MMMMM", "EEEEE", "yyyyyyyyyy", "HH:mm:ss.SSS", "z"}) {
        // Emptied for each pattern, so the count below belongs to this one.
        warnings.clear();
        DateFormatter f;
        f.setDateFormat(pattern);
        EXPECT_EQ(f.stringFromDate(kThursday), "") << pattern;
        EXPECT_EQ(f.dateFromString("2025-12-18 上午"), std::nullopt) << pattern;
        // One warning in total, though the pattern was set once and then used for both writing and
        // reading.
        ASSERT_EQ(warnings.size(), 1u) << pattern;
        EXPECT_NE(warnings[0].find(pattern), std::string::npos) << warnings[0];
    }
    DateFormatter quoted;
    // The same letters that are refused above are accepted between quotes, while HH outside them
    // is still a field.
    quoted.setDateFormat("'a G z' HH");
    EXPECT_EQ(quoted.stringFromDate(kThursday), "a G z 08") << "letters in quotes are text";
}

TEST_F(DateFormatterTest, WithoutAPatternThereIsNothingToWriteOrRead) {
    DateFormatter f;
    // An unset pattern gives the same empty answers as a refused one.
    EXPECT_EQ(f.stringFromDate(kThursday), "");
    EXPECT_EQ(f.dateFromString("2025-12-18"), std::nullopt);
}

}  // namespace
