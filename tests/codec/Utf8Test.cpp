/*
 * Checks how ill-formed UTF-8 is treated in two different ways. Cleaning drops the bad bytes and
 * counts them, and also reports whether the input stops inside a character that more bytes could
 * finish. Conversion to UTF-16 drops nothing and puts one U+FFFD in place of each bad byte. The
 * cleaning cases sit in one table that runs as a parameterized suite, with the test names built
 * from the case descriptions.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "codec/Utf8.h"

namespace {

struct CleanCase {
    // Becomes the test's name once characters other than letters and digits are underscores, so
    // two cases must still differ after that change.
    const char* what;
    std::string input;
    std::string text;
    // True when the input ends in a prefix that further bytes could complete. E6 at the end
    // qualifies; C1 does not, since no well-formed character starts with it.
    bool incompleteAtEnd;
    // Counts bytes, not characters: a three-byte character cut after two bytes adds 2.
    size_t dropped;
};

void PrintTo(const CleanCase& c, std::ostream* out) {
    *out << c.what;
}

// In the long ASCII case the literal is split after \xFE because a hex escape takes in as many hex
// digits as follow, and the next letters, d, e and f, are hex digits too.
const CleanCase kCleanCases[] = {
    {"empty", "", "", false, 0},
    {"ascii", "hello, world", "hello, world", false, 0},
    {"chinese", "书架\n", "书架\n", false, 0},
    {"four-byte character", "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z", false, 0},
    {"nul byte kept", std::string("a\0b", 3), std::string("a\0b", 3), false, 0},
    {"last code points of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
     "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", false, 0},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80", false, 0},
    {"stray continuation byte", "a\x80z", "az", false, 1},
    {"invalid bytes in long ascii runs",
     "0123456789abc\xFF\xFE"
     "defghijklmnopq",
     "0123456789abcdefghijklmnopq", false, 2},
    {"lead byte followed by ascii", "\xE6z", "z", false, 1},
    {"cut character in the middle", "\xE4\xB9\xE6\x9E\xB6", "\xE6\x9E\xB6", false, 2},
    {"cut last character", "\xE4\xB9\xA6\xE6\x9E", "\xE4\xB9\xA6", true, 2},
    {"lone lead byte at end", "ab\xE6", "ab", true, 1},
    {"cut four-byte character at end", "\xF0\x9F\x98", "", true, 3},
    {"invalid byte then cut character", "\x80\xF0\x9F", "", true, 3},
    {"overlong two-byte slash", "\xC0\xAF", "", false, 2},
    {"overlong C1 at end cannot complete", "a\xC1", "a", false, 1},
    {"overlong three-byte", "\xE0\x80\xAF", "", false, 3},
    {"overlong three-byte prefix at end cannot complete", "a\xE0\x80", "a", false, 2},
    {"overlong four-byte", "\xF0\x80\x80\xAF", "", false, 4},
    {"high surrogate", "x\xED\xA0\x80y", "xy", false, 3},
    {"low surrogate", "\xED\xBF\xBF", "", false, 3},
    {"surrogate prefix at end cannot complete", "x\xED\xA0", "x", false, 2},
    {"five-byte form", "\xF8\x88\x80\x80\x80", "", false, 5},
    {"six-byte form", "\xFC\x84\x80\x80\x80\x80", "", false, 6},
    {"FE and FF", "\xFE\xFF", "", false, 2},
    {"above U+10FFFF with F4", "\xF4\x90\x80\x80", "", false, 4},
    {"above U+10FFFF with F5", "\xF5\x80\x80\x80", "", false, 4},
    {"above U+10FFFF prefix at end cannot complete", "\xF4\x90", "", false, 2},
};

class Utf8CleanTest : public testing::TestWithParam<CleanCase> {};

TEST_P(Utf8CleanTest, KeepsWellFormedTextAndDropsTheRest) {
    const CleanCase& c = GetParam();
    const codec::CleanResult r = codec::cleanUTF8(c.input);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.incompleteAtEnd, c.incompleteAtEnd);
    EXPECT_EQ(r.droppedBytes, c.dropped);
    // Kept and dropped bytes add up to the input, so cleaning puts no replacement character into
    // the text.
    EXPECT_EQ(r.text.size() + r.droppedBytes, c.input.size());

    // Cleaned text must pass through a second time unchanged, with nothing left to drop.
    const codec::CleanResult again = codec::cleanUTF8(r.text);
    EXPECT_EQ(again.text, r.text);
    EXPECT_EQ(again.droppedBytes, 0u);
    EXPECT_FALSE(again.incompleteAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Utf8CleanTest, testing::ValuesIn(kCleanCases),
                         [](const testing::TestParamInfo<CleanCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 const char ch = *p;
                                 // The cast matters because isalnum is undefined for a negative
                                 // char other than EOF.
                                 name += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
                             }
                             return name;
                         });

TEST(Utf8ToUtf16Test, ConvertsEveryPlane) {
    EXPECT_EQ(codec::utf16("书a\xF0\x9F\x98\x80"), u"书a\U0001F600");
    EXPECT_EQ(codec::utf8(u"书a\U0001F600"), "书a\xF0\x9F\x98\x80");
    EXPECT_EQ(codec::utf16(""), u"");
    EXPECT_EQ(codec::utf8(u""), "");
}

TEST(Utf8ToUtf16Test, IllFormedBytesBecomeOneReplacementEach) {
    // Replacement goes by byte, not by sequence: the encoded surrogate ED A0 80 gives three
    // U+FFFD, and the cut pair E6 9E gives two.
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xE0\x80", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE4\xB9\xA6\xE6\x9E", u"书\uFFFD"},
        {"\xE6z", u"\uFFFDz"},
    };
    for (const auto& c : cases) EXPECT_EQ(codec::utf16(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Utf8ToUtf16Test, LoneSurrogatesBecomeReplacement) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(codec::utf8(std::u16string(1, u'\xD83D')), fffd);
    EXPECT_EQ(codec::utf8(std::u16string(u"a") + u'\xDE00' + u"b"), "a" + fffd + "b");
    EXPECT_EQ(codec::utf8(std::u16string{u'\xDE00', u'\xD83D'}), fffd + fffd);
    // The first high surrogate has no partner, as another high one follows it; the second pairs
    // with the low one and becomes a four-byte character.
    EXPECT_EQ(codec::utf8(std::u16string{u'\xD83D', u'\xD83D', u'\xDE00'}), fffd + "\xF0\x9F\x98\x80");
}

TEST(Utf8ToUtf16Test, IndicesCountCodeUnits) {
    const std::u16string text = codec::utf16("第1章\xF0\x9F\x98\x80。");
    // Three units for the first three characters, two for the emoji's surrogate pair and one for
    // the full stop make 6, so index 5 is the full stop.
    EXPECT_EQ(text.size(), 6u);
    EXPECT_EQ(codec::utf8(text.substr(5)), "。");
}

}  // namespace
