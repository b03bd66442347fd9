/*
 * Checks time zone offsets, the turning of wall times into instants, and the reading of zone
 * files. The first tests look zones up by name, so they need the system's zone database. The later
 * ones build small zone files in memory, one byte layout with chosen contents, so that a single
 * detail can be made wrong at a time. Instants are seconds since 1970 in UTC and offsets are
 * seconds east of UTC.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TimeZone.h"

namespace {

using fnd::TimeZone;

constexpr int kHour = 3600;

TEST(TimeZoneTest, NamedZonesFollowTheirListedChangesAndTheRuleAfterThem) {
    struct Case {
        const char* zone;
        int64_t instant;
        int offset;
    } cases[] = {
        {"UTC", 1766016000, 0},
        {"Asia/Shanghai", 1766016000, 8 * kHour},
        {"Asia/Shanghai", 517968000, 9 * kHour},       // 1986-06-01: daylight saving time that year
        {"America/New_York", 1369081800, -4 * kHour},  // 2013-05-20
        {"America/New_York", 1358208000, -5 * kHour},  // 2013-01-15
        // Past the changes a zone file lists, its footer's rule goes on.
        {"America/New_York", 2540246400, -4 * kHour},  // 2050-07-01
        {"America/New_York", 2553465600, -5 * kHour},  // 2050-12-01
        {"Australia/Sydney", 2525817600, 11 * kHour},  // 2050-01-15, summer in the south
        {"Australia/Sydney", 2541456000, 10 * kHour},  // 2050-07-15
    };
    for (const auto& c : cases) {
        auto zone = TimeZone::named(c.zone);
        // Stops the test on an unknown zone, because the next line dereferences the result.
        ASSERT_TRUE(zone) << c.zone;
        EXPECT_EQ(zone->offsetAt(c.instant), c.offset) << c.zone << " " << c.instant;
    }
    // Compares the returned handles, so equality means that both calls gave the same object and
    // not merely equal zones.
    EXPECT_EQ(TimeZone::named("Asia/Shanghai"), TimeZone::named("Asia/Shanghai")) << "read once";
    EXPECT_EQ(TimeZone::utc()->offsetAt(1766016000), 0);
    EXPECT_EQ(TimeZone::device()->offsetAt(1766016000), 8 * kHour) << "tests pin TZ to Asia/Shanghai";
}

// Most rows are refused for their shape: empty, absolute, stepping through dots, doubled or
// trailing slashes, a space or a backslash. "No/Such_Zone" is well formed but has no file, and
// "zone.tab" is a table kept beside the zones, not a zone.
TEST(TimeZoneTest, OnlyPlainDatabaseNamesAreLookedUp) {
    for (const char* id :
         {"", "/etc/localtime", "../../../../etc/passwd", "Asia/../Asia/Shanghai", "Asia/./Shanghai",
          "Asia//Shanghai", "Asia/Shanghai/", "Asia/Shang hai", "Asia\\Shanghai", "No/Such_Zone", "zone.tab"})
        EXPECT_EQ(TimeZone::named(id), nullptr) << id;
}

// New York is 5 hours behind UTC in winter and 4 in summer, so an instant is the wall time plus 5
// or 4 hours. On March 9, 01:59 maps to 06:59 and 03:00 to 07:00. The skipped 02:30 has no
// instant, or with Forward takes the winter offset: 07:30, which clocks show as 03:30. On November
// 2, 01:30 occurs at 05:30 and again at 06:30, and the later one is chosen.
TEST(TimeZoneTest, WallTimesTheClocksSkipOrRepeat) {
    auto newYork = TimeZone::named("America/New_York");
    ASSERT_TRUE(newYork);
    // Wall times counted as if the wall clock were UTC.
    constexpr int64_t kMarch9 = 1741478400;     // 2025-03-09 00:00, clocks forward at 02:00
    constexpr int64_t kNovember2 = 1762041600;  // 2025-11-02 00:00, clocks back at 02:00
    struct Case {
        int64_t wall;
        TimeZone::Skipped skipped;
        std::optional<int64_t> instant;
    } cases[] = {
        {kMarch9 + 1 * kHour + 59 * 60, TimeZone::Skipped::Rejected, kMarch9 + 6 * kHour + 59 * 60},
        {kMarch9 + 2 * kHour + 30 * 60, TimeZone::Skipped::Rejected, std::nullopt},
        {kMarch9 + 2 * kHour + 30 * 60, TimeZone::Skipped::Forward, kMarch9 + 7 * kHour + 30 * 60},  // 03:30
        {kMarch9 + 3 * kHour, TimeZone::Skipped::Rejected, kMarch9 + 7 * kHour},
        {kNovember2 + 30 * 60, TimeZone::Skipped::Rejected, kNovember2 + 4 * kHour + 30 * 60},
        {kNovember2 + 1 * kHour + 30 * 60, TimeZone::Skipped::Rejected,
         kNovember2 + 6 * kHour + 30 * 60},  // later
        {kNovember2 + 2 * kHour, TimeZone::Skipped::Rejected, kNovember2 + 7 * kHour},
    };
    for (const auto& c : cases) EXPECT_EQ(newYork->instantOf(c.wall, c.skipped), c.instant) << c.wall;
}

// A zone file in the 64-bit form: an empty first block, then the changes, their offsets and a footer.
struct ZoneFile {
    // Instants of the changes; a well-formed file has them in ascending order.
    std::vector<int64_t> times;
    // One entry for each time: the position in offsets that applies from that instant on.
    std::vector<uint8_t> index;
    std::vector<int32_t> offsets;
    std::string footer;
    uint32_t timeCount() const { return uint32_t(times.size()); }

    // Zone files are big-endian, so the highest byte goes first.
    static void put32(std::string& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xFF));
    }
    // A header is 44 bytes: 5 of magic and version, 15 reserved, then six 4-byte counts. The last
    // count is the length of the zone names, here a single byte.
    static void header(std::string& out, uint32_t times, uint32_t types) {
        out += "TZif2";
        out.append(15, '\0');
        for (uint32_t count : {0u, 0u, 0u, times, types, 1u}) put32(out, count);
    }
    std::string bytes(std::optional<uint32_t> claimedTimes = {}) const {
        std::string out;
        // This block is 44 + 7 bytes long, and a reader has to step over it by its counts to find
        // the second header at byte 51.
        header(out, 0, 1);
        put32(out, 0);
        out.append(3, '\0');  // one type at UTC, one byte of names
        // claimedTimes lets the header promise more changes than the body holds, while the body
        // itself stays the same.
        header(out, claimedTimes.value_or(timeCount()), uint32_t(offsets.size()));
        for (int64_t t : times) {
            // Splits the 64-bit time into its high and low words. Going through uint64_t first
            // keeps the shift well defined for times before 1970.
            put32(out, uint32_t(uint64_t(t) >> 32));
            put32(out, uint32_t(uint64_t(t)));
        }
        for (uint8_t i : index) out.push_back(char(i));
        for (int32_t o : offsets) {
            put32(out, uint32_t(o));
            // The daylight flag and the index into the names, both zero.
            out.append(2, '\0');
        }
        out.push_back('\0');
        return out + "\n" + footer + "\n";
    }
};

TEST(TimeZoneTest, ZoneFilesAreReadOnlyWhenWellFormed) {
    // The change at 1000 selects entry 1, 7200, and the one at 5000 selects entry 0, 3600. The
    // footer takes over from the last change on, so 5000 gives 10800 instead. Footer signs count
    // westward, so "-3" means three hours east.
    const ZoneFile good{{1000, 5000}, {1, 0}, {3600, 7200}, "<+03>-3"};
    auto zone = TimeZone::fromZoneFile(good.bytes());
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->offsetAt(0), 3600) << "before the first change, the first type";
    EXPECT_EQ(zone->offsetAt(1000), 7200);
    EXPECT_EQ(zone->offsetAt(4999), 7200);
    EXPECT_EQ(zone->offsetAt(5000), 3 * kHour) << "after the last change, the footer's rule";
    // The single change at 0 leaves everything later to the footer: 5 hours west, with daylight
    // time from March to November, hence 4 hours west in July.
    auto ruled = TimeZone::fromZoneFile(ZoneFile{{0}, {0}, {-5 * kHour}, "EST5EDT,M3.2.0,M11.1.0"}.bytes());
    ASSERT_TRUE(ruled);
    EXPECT_EQ(ruled->offsetAt(2540246400), -4 * kHour);  // 2050-07-01

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no data", ""},
        {"not a zone file", std::string(200, 'x')},
        {"a change of a type not listed", ZoneFile{{1000}, {2}, {0, 3600}, ""}.bytes()},
        {"changes out of order", ZoneFile{{5000, 1000}, {0, 1}, {0, 3600}, ""}.bytes()},
        {"no types", ZoneFile{{}, {}, {}, ""}.bytes()},
        {"more changes claimed than held", good.bytes(50000)},
        {"an offset of days", ZoneFile{{1000}, {0}, {100000}, ""}.bytes()},
        {"a footer month 13", ZoneFile{{0}, {0}, {0}, "EST5EDT,M13.2.0,M11.1.0"}.bytes()},
        {"a footer zone name of two letters", ZoneFile{{0}, {0}, {0}, "ES5"}.bytes()},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeZone::fromZoneFile(c.bytes), nullptr) << c.what;
    // Cut anywhere before its footer, the file is refused.
    const std::string whole = good.bytes();
    // The bytes end in a newline, the footer and a newline, so this is the position of the first
    // of those newlines. The cuts below it fall inside the headers or the data.
    const size_t footer = whole.size() - good.footer.size() - 2;
    for (size_t n = 0; n < footer; ++n) EXPECT_EQ(TimeZone::fromZoneFile(whole.substr(0, n)), nullptr) << n;
}

}  // namespace
