/*
 * Checks percent escaping for query values and form bodies, and the decoding that reverses it. A
 * space becomes %20 in a query value and a plus in a form; parseForm turns that plus back into a
 * space, while plain unescape leaves it alone. Form building and parsing share one ordered field
 * list, so fields can be sent out and back.
 */
#include <gtest/gtest.h>

#include "codec/Escape.h"

namespace {

TEST(EscapeTest, QueryValueEscapesAllButUnreserved) {
    EXPECT_EQ(codec::escapeQueryValue("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(codec::escapeQueryValue("a b&c=d/e?f#g+h%i"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25i");
    EXPECT_EQ(codec::escapeQueryValue("书"), "%E4%B9%A6");
    EXPECT_EQ(codec::escapeQueryValue(std::string("\0\xFF", 2)), "%00%FF");
    EXPECT_EQ(codec::escapeQueryValue(""), "");
}

TEST(EscapeTest, FormValueWritesSpaceAsPlus) {
    EXPECT_EQ(codec::escapeFormValue("a b+c*"), "a+b%2Bc%2A");
    EXPECT_EQ(codec::formBody({{"error_info", "x = 1 & 2"}, {"key", "书"}, {"empty", ""}}),
              "error_info=x+%3D+1+%26+2&key=%E4%B9%A6&empty=");
    EXPECT_EQ(codec::formBody({}), "");
}

TEST(EscapeTest, UnescapeKeepsWhatIsNotAnEscape) {
    EXPECT_EQ(codec::unescape("%e4%B9%a6"), "书");
    EXPECT_EQ(codec::unescape("100%"), "100%");
    EXPECT_EQ(codec::unescape("%4"), "%4");
    EXPECT_EQ(codec::unescape("%zz%4g"), "%zz%4g");
    EXPECT_EQ(codec::unescape("a+b%2B"), "a+b+");
    EXPECT_EQ(codec::unescape("%00"), std::string(1, '\0'));
}

TEST(EscapeTest, ParseFormSplitsItemsAndDecodes) {
    // Empty items, as between && and after the last &, give no field. An item splits at its first
    // equals sign, so d==e has the value =e, and c without one gets an empty value.
    const codec::FormFields expected = {{"a", "1"}, {"b", "x y!"}, {"c", ""}, {"d", "=e"}, {"", "v"}};
    EXPECT_EQ(codec::parseForm("a=1&b=x+y%21&&c&d==e&=v&"), expected);
    EXPECT_TRUE(codec::parseForm("").empty());
}

TEST(EscapeTest, FormBodyRoundTripsThroughParseForm) {
    const codec::FormFields fields = {
        {"name with space", "a+b&c=d"}, {"书", "第1-30章"}, {"pct", "100%"}, {"", ""}, {"k", "~._-"}};
    EXPECT_EQ(codec::parseForm(codec::formBody(fields)), fields);
}

}  // namespace

namespace {

TEST(EscapeTest, Gb18030QueryValueEscapesTheGb18030Bytes) {
    // The emoji is the GB18030 bytes 94 39 FC 36; 39 and 36 are the digits 9 and 6, which stay
    // unescaped, giving %949%FC6.
    const struct {
        const char* utf8;
        const char* escaped;
    } cases[] = {
        {"中&=", "%D6%D0%26%3D"},
        {"a b+#?~", "a%20b%2B%23%3F~"},
        {"", ""},
        {"意见\n反馈", "%D2%E2%BC%FB%0A%B7%B4%C0%A1"},
        {"😀", "%949%FC6"},
    };
    for (const auto& c : cases) {
        auto escaped = codec::escapeQueryValueGB18030(c.utf8);
        ASSERT_TRUE(escaped) << c.utf8;
        EXPECT_EQ(*escaped, c.escaped) << c.utf8;
    }
}

TEST(EscapeTest, Gb18030QueryValueRefusesInvalidUtf8) {
    EXPECT_FALSE(codec::escapeQueryValueGB18030("ab\xff"));
    EXPECT_FALSE(codec::escapeQueryValueGB18030("\xe4\xb8"));
}

}  // namespace
