/*
 * Checks the property list code in both directions: PlistValue trees are written to XML and parsed
 * back, and hand-written XML is parsed and inspected. sampleValue supplies the tree for the round
 * trips through text and through a file, where equality of the whole tree is the test. Malformed
 * text must give an empty result, never a partial tree. The remaining tests cover the conversion
 * of dates and the rules for changing a PlistValue in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/Plist.h"
#include "tests/support/TempHome.h"

namespace {

using fnd::Plist;
using fnd::PlistValue;

// Builds a dictionary of values that are easily damaged on the way through XML. The order of the
// set calls matters, because the round trip test expects "书名" first and "url" last.
PlistValue sampleValue() {
    PlistValue root = PlistValue::dict();
    root.set("书名", PlistValue("斗破苍穹：第一章 陨落的天才"));
    root.set("empty", PlistValue(""));
    // Spaces at the ends of a string are content and must survive, unlike those around a number.
    root.set("spaces", PlistValue("  two  "));
    root.set("markup", PlistValue("a < b && c > d \"q\" 'r'"));
    // XML parsers turn a bare CR LF into LF, so the carriage return needs care from the writer or
    // the reader to come back.
    root.set("lines", PlistValue("line1\r\nline2\n\tend"));
    root.set("count", PlistValue(-42LL));
    // This is 2^53 + 1, which a double cannot hold: passing through one would give
    // 9007199254740992.
    root.set("big", PlistValue(9007199254740993LL));
    // 0.1 has no exact binary form, so the text needs enough digits to read back as the same
    // double.
    root.set("ratio", PlistValue(0.1));
    root.set("yes", PlistValue(true));
    root.set("no", PlistValue(false));
    root.set("when", PlistValue(PlistValue::Date{1766016000}));
    PlistValue inner = PlistValue::array();
    inner.append(PlistValue("甲"));
    inner.append(PlistValue::array());
    PlistValue innerDict = PlistValue::dict();
    innerDict.set("domain", PlistValue("a.example_b.example_c.example_d.example!1.2.3.4_5.6.7.8"));
    innerDict.set("nested", PlistValue::dict());
    inner.append(innerDict);
    PlistValue outer = PlistValue::array();
    outer.append(inner);
    outer.append(PlistValue(7));
    root.set("url", outer);
    return root;
}

TEST(PlistTest, RoundTripKeepsEveryKindCjkTextNestingAndKeyOrder) {
    PlistValue value = sampleValue();
    std::string text = Plist::write(value);
    auto back = Plist::parse(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, value) << text;
    // Key order survives.
    ASSERT_TRUE(back->dictEntries());
    EXPECT_EQ(back->dictEntries()->front().first, "书名");
    EXPECT_EQ(back->dictEntries()->back().first, "url");
    // Writing what was read gives the same text.
    EXPECT_EQ(Plist::write(*back), text);
}

TEST(PlistTest, WritesStandardPropertyListXml) {
    PlistValue root = PlistValue::dict();
    // 1766016000 is 20440 days of 86400 seconds, so the time of day in the expected text is
    // midnight.
    root.set("when", PlistValue(PlistValue::Date{1766016000}));
    root.set("list", PlistValue::stringArray({"x"}));
    std::string text = Plist::write(root);
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist", 0), 0u) << text;
    EXPECT_NE(text.find("<plist version=\"1.0\">\n<dict>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<key>when</key>\n\t<date>2025-12-18T00:00:00Z</date>"), std::string::npos) << text;
    EXPECT_NE(text.find("<array>\n\t\t<string>x</string>\n\t</array>"), std::string::npos) << text;
    EXPECT_NE(text.find("</dict>\n</plist>\n"), std::string::npos) << text;
}

TEST(PlistTest, ReadsAHostListAsAnotherWriterLaysItOut) {
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://example.com/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>url</key>
    <array>
        <dict>
            <key>domain</key>
            <string>h0.example_h1.example_h2.example_h3.example!1.1.1.1_2.2.2.2_3.3.3.3_4.4.4.4</string>
        </dict>
        <dict><key>domain</key><string><![CDATA[x_y]]></string></dict>
    </array>
    <key>squaredomainsGroup</key>
    <array/>
    <key>ratio</key><real>2.5e1</real>
    <key>n</key><integer> +12 </integer>
</dict>
</plist>
)";
    auto value = Plist::parse(text);
    ASSERT_TRUE(value);
    auto* url = value->find("url");
    ASSERT_TRUE(url && url->isArray());
    ASSERT_EQ(url->arrayItems()->size(), 2u);
    auto* domain = url->arrayItems()->at(0).find("domain");
    ASSERT_TRUE(domain && domain->string());
    EXPECT_EQ(*domain->string(),
              "h0.example_h1.example_h2.example_h3.example!1.1.1.1_2.2.2.2_3.3.3.3_4.4.4.4");
    // CDATA content counts as ordinary string text.
    EXPECT_EQ(*url->arrayItems()->at(1).find("domain")->string(), "x_y");
    // An empty array gives an empty list, not a missing one; strings() gives nothing when an item
    // is not a string.
    EXPECT_EQ(value->find("squaredomainsGroup")->strings(), std::vector<std::string>{});
    EXPECT_EQ(*value->find("ratio")->real(), 25.0);
    // The spaces and the plus sign around 12 are accepted, while "12abc" is refused in the next
    // test.
    EXPECT_EQ(*value->find("n")->integer(), 12);
    EXPECT_EQ(value->find("missing"), nullptr);
}

TEST(PlistTest, MalformedInputGivesNothing) {
    // Every array is closed, so depth is the only fault in this text. A parser that recursed
    // without a limit could run out of stack on 5000 levels.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    // Each text has its own reason to fail: for example a key without a value, an element inside a
    // string, or an integer above the 64-bit maximum of 9223372036854775807. A data element is
    // refused as well, although property lists define it.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<html><body>502 Bad Gateway</body></html>",
        "<plist version=\"1.0\"></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>value without key</string></dict></plist>",
        "<plist><dict><key>a<b/></key><string>x</string></dict></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><date>2025-13-01T00:00:00Z</date></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>AAAA</data></plist>",
        "<plist><dict><key>a</key><string>unclosed",
        "<plist><array><string>a</string><unknown/></array></plist>",
        "<plist>" + deep + "</plist>",
    };
    for (auto& text : cases) EXPECT_FALSE(Plist::parse(text)) << text.substr(0, 80);
}

TEST(PlistTest, DatesAreWholeSecondsOfUtc) {
    // The second before 1970 checks the split into days and time: -1 / 86400 must round down to
    // day -1, leaving 86399 seconds, or 23:59:59. Rounding towards zero would stay on day 0.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {-1, "1969-12-31T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},  {1766016000.9, "2025-12-18T00:00:00Z"},
        {1766102399, "2025-12-18T23:59:59Z"}, {-2208988800, "1900-01-01T00:00:00Z"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Plist::formatDate(c.seconds), c.text);
        // The fraction is lost in the text, so 1766016000.9 comes back as 1766016000.
        EXPECT_EQ(Plist::parseDate(c.text), std::floor(c.seconds)) << c.text;
    }
    // In order: a leap day in a common year, a space for the T, hour 24, no Z, a one-digit month,
    // and no text.
    for (const char* bad : {"2023-02-29T00:00:00Z", "2025-12-18 00:00:00Z", "2025-12-18T24:00:00Z",
                            "2025-12-18T00:00:00", "2025-1-18T00:00:00Z", ""})
        EXPECT_FALSE(Plist::parseDate(bad)) << bad;
    // 19782 days make 1709164800 seconds, and noon adds 43200.
    EXPECT_EQ(Plist::parseDate("2024-02-29T12:00:00Z"), 1709208000.0);
}

TEST(PlistTest, BareValueWithoutThePlistElementIsRead) {
    auto v = Plist::parse("\n  <array><true/><false/><integer>3</integer></array>");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->arrayItems()->size(), 3u);
    EXPECT_EQ(*v->arrayItems()->at(0).boolean(), true);
    EXPECT_EQ(*v->arrayItems()->at(2).integer(), 3);
}

TEST(PlistTest, FileRoundTripAndMissingFile) {
    folia::test::TempHome home;
    auto file = home.path() / "Documents" / "url.plist";
    EXPECT_FALSE(Plist::readFile(file));
    ASSERT_TRUE(Plist::writeFile(file, sampleValue()));
    auto back = Plist::readFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sampleValue());
}

TEST(PlistValueTest, DictSetReplacesInPlaceAndEraseRemoves) {
    PlistValue d = PlistValue::dict();
    d.set("a", PlistValue(1));
    d.set("b", PlistValue(2));
    // Replacing keeps the key's place but may change the kind of value: "a" stays at index 0 and
    // turns from an integer into a string.
    d.set("a", PlistValue("one"));
    ASSERT_EQ(d.dictEntries()->size(), 2u);
    EXPECT_EQ(d.dictEntries()->at(0).first, "a");
    EXPECT_EQ(*d.find("a")->string(), "one");
    EXPECT_TRUE(d.erase("a"));
    EXPECT_FALSE(d.erase("a"));
    EXPECT_EQ(d.find("a"), nullptr);

    PlistValue notDict("text");
    // set on a value that is not a dictionary does nothing; the text is neither converted nor
    // lost.
    notDict.set("a", PlistValue(1));
    EXPECT_EQ(notDict.find("a"), nullptr);
    EXPECT_EQ(notDict, PlistValue("text"));
    PlistValue mixed = PlistValue::array();
    mixed.append(PlistValue("a"));
    mixed.append(PlistValue(1));
    // One integer among the items makes the whole call give nothing, not a list of just the
    // strings.
    EXPECT_FALSE(mixed.strings());
}

}  // namespace
