/*
 * Sends lines through the printf-style calls and LogStream and compares what reaches the installed
 * sink. The fixture's sink appends to lines during a test, and TearDown puts the minimum level
 * back to Debug because that setting outlasts the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "foundation/LogStream.h"
#include "foundation/ScopedLogSink.h"

namespace {

using fnd::Log;
using fnd::LogLevel;

class LogTest : public ::testing::Test {
protected:
    void TearDown() override { Log::setMinimumLevel(LogLevel::Debug); }
    std::vector<std::pair<LogLevel, std::string>> lines;
    // Declared after lines, so it is destroyed before the vector its callback writes to.
    fnd::ScopedLogSink sink{[this](LogLevel level, std::string_view m) { lines.emplace_back(level, m); }};
};

TEST_F(LogTest, PrintfAndStreamStylesReachTheSink) {
    Log::info("loaded %d rows of %s", 3, "书架");
    Log::error("failed: %.1f", 2.5);
    // The temporary ends at the semicolon, and its four pieces arrive as one line.
    fnd::LogStream(LogLevel::Warning) << "retry " << 2 << " of " << 3;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(LogLevel::Info, std::string("loaded 3 rows of 书架")));
    EXPECT_EQ(lines[1], std::make_pair(LogLevel::Error, std::string("failed: 2.5")));
    EXPECT_EQ(lines[2], std::make_pair(LogLevel::Warning, std::string("retry 2 of 3")));
}

TEST_F(LogTest, LinesBelowTheMinimumLevelAreDropped) {
    Log::setMinimumLevel(LogLevel::Warning);
    Log::debug("noise");
    Log::info("noise");
    Log::warning("kept");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, "kept");
}

TEST_F(LogTest, ASinkMayLogItself) {
    fnd::ScopedLogSink echo([this](LogLevel level, std::string_view m) {
        lines.emplace_back(level, m);
        if (m == "outer") {
            // Both calls re-enter Log from inside a running sink, so Log must not hold a lock they
            // need while it delivers.
            Log::setSink([this](LogLevel l, std::string_view inner) { lines.emplace_back(l, inner); });
            Log::info("inner");
        }
    });
    Log::info("outer");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].second, "inner");
}

TEST(LogRedactTest, HidesEveryNonEmptyValue) {
    EXPECT_EQ(fnd::redact(""), "");
    EXPECT_EQ(fnd::redact("a"), "***");
    EXPECT_EQ(fnd::redact("session-0123456789abcdef"), "***");
}

}  // namespace
