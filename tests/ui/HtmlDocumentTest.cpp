// The web view's page model: what a small page becomes, and how its addresses are resolved.
#include <gtest/gtest.h>

#include "ui/HtmlDocument.h"
#include "ui/HtmlUrl.h"

namespace {

using ui::HtmlBlockKind;
using ui::HtmlDocument;
using ui::HtmlUrl;

// One reference as a page might write it, and the absolute address it must become against the
// fixed base in the test below.
struct ResolveCase {
    const char* reference;
    const char* expected;
};

class HtmlUrlResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(HtmlUrlResolveTest, ResolvesAgainstThePageAddress) {
    // The base ends in the segment "d;p" and the query "q". A relative path replaces that last
    // segment and drops the query, so "g" gives /b/c/g. "?y" keeps "d;p" and replaces only the
    // query, while "#s" and the empty reference keep both.
    EXPECT_EQ(HtmlUrl::resolve("http://a.example/b/c/d;p?q", GetParam().reference), GetParam().expected);
}

// The edge cases: the base directory /b/c/ is two levels deep, so the third ".." in "../../../g"
// has nothing left to climb and is dropped. Surrounding spaces are trimmed, a scheme is lowered in
// case, a host without a path gains "/", and an address of another scheme such as mailto passes
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    ReferenceResolution, HtmlUrlResolveTest,
    ::testing::Values(
        ResolveCase{"g", "http://a.example/b/c/g"}, ResolveCase{"./g", "http://a.example/b/c/g"},
        ResolveCase{"g/", "http://a.example/b/c/g/"}, ResolveCase{"/g", "http://a.example/g"},
        ResolveCase{"//g.example/x", "http://g.example/x"}, ResolveCase{"?y", "http://a.example/b/c/d;p?y"},
        ResolveCase{"g?y#s", "http://a.example/b/c/g?y#s"}, ResolveCase{"#s", "http://a.example/b/c/d;p?q#s"},
        ResolveCase{"", "http://a.example/b/c/d;p?q"}, ResolveCase{"..", "http://a.example/b/"},
        ResolveCase{"../g", "http://a.example/b/g"}, ResolveCase{"../../../g", "http://a.example/g"},
        ResolveCase{"/./g/../h", "http://a.example/h"},
        ResolveCase{"  i.php?a=1&b=2  ", "http://a.example/b/c/i.php?a=1&b=2"},
        ResolveCase{"HTTPS://other.example", "https://other.example/"},
        ResolveCase{"mailto:x@y.example", "mailto:x@y.example"}));

TEST(HtmlUrlTest, OnlyHttpAddressesAreFetchable) {
    EXPECT_TRUE(HtmlUrl::isHttp("http://a.example/"));
    EXPECT_TRUE(HtmlUrl::isHttp("HTTPS://a.example"));
    EXPECT_FALSE(HtmlUrl::isHttp("file:///etc/passwd"));
    EXPECT_FALSE(HtmlUrl::isHttp("ftp://a.example/"));
    // The scheme alone is not enough: an address with an empty host is refused too.
    EXPECT_FALSE(HtmlUrl::isHttp("http:///nohost"));
    EXPECT_FALSE(HtmlUrl::isHttp("javascript:alert(1)"));
    EXPECT_FALSE(HtmlUrl::isHttp(""));
}

TEST(HtmlDocumentTest, SmallPageBecomesTitleHeadingsTextLinksAndImages) {
    const char* html = R"(<!DOCTYPE html><html><head><title> 书库
        首页 </title><style>p{color:red}</style><script>document.write("x")</script></head>
        <body><h1>排行榜</h1>
        <p>第一名：<a href="i.php?ct=def&amp;ac=show&amp;bid=12">剑 来</a>, read
           <b>now</b>.</p>
        <h3>More</h3>
        <a href="/list/2"><img src="../img/cover.png" alt="封面" width="90" height="120"></a>
        <ul><li>one</li><li><a href="http://other.example/">two</a></li></ul>
        </body></html>)";
    // The page's directory is /store/, so "i.php" resolves beneath it and "../img/cover.png"
    // climbs out to /img/cover.png.
    HtmlDocument doc = HtmlDocument::parse(html, "http://site.example/store/top.php?x=1");
    // The line break and indent inside the title collapse to one space, and the leading and
    // trailing spaces go.
    EXPECT_EQ(doc.title(), "书库 首页");
    auto& b = doc.blocks();
    // Two headings, one paragraph, one image and two list items; the whitespace between the
    // elements makes no block of its own.
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].kind, HtmlBlockKind::Heading);
    EXPECT_EQ(b[0].level, 1);
    EXPECT_EQ(b[0].text(), "排行榜");
    EXPECT_EQ(b[1].kind, HtmlBlockKind::Text);
    EXPECT_EQ(b[1].text(), "第一名：剑 来, read now.");
    // A run ends wherever the link or the style changes: "第一名：", the link, ", read ", the bold
    // "now" and ".". The line break after "read" survives as the single space that ends the third
    // run.
    ASSERT_EQ(b[1].runs.size(), 5u);
    // The entity &amp; is decoded to & before the address is resolved.
    EXPECT_EQ(b[1].runs[1].href, "http://site.example/store/i.php?ct=def&ac=show&bid=12");
    EXPECT_EQ(b[1].runs[2].text, ", read ");
    EXPECT_TRUE(b[1].runs[2].href.empty());
    EXPECT_TRUE(b[1].runs[3].bold);
    EXPECT_EQ(b[2].level, 3);
    EXPECT_EQ(b[3].kind, HtmlBlockKind::Image);
    EXPECT_EQ(b[3].src, "http://site.example/img/cover.png");
    // An image inside a link carries the link's address beside its own source.
    EXPECT_EQ(b[3].href, "http://site.example/list/2");
    EXPECT_EQ(b[3].width, 90);
    EXPECT_EQ(b[3].height, 120);
    // The bullet is part of the block's text, so code that compares or copies list text sees it.
    EXPECT_EQ(b[4].text(), "\u2022 one");
    EXPECT_EQ(b[4].indent, 1);

    // Links come in document order, and a link that holds only an image is named by its alt text.
    std::vector<ui::HtmlLink> expected = {{"剑 来", "http://site.example/store/i.php?ct=def&ac=show&bid=12"},
                                          {"封面", "http://site.example/list/2"},
                                          {"two", "http://other.example/"}};
    EXPECT_EQ(doc.links(), expected);
    EXPECT_EQ(doc.plainText().find("document.write"), std::string::npos);
    EXPECT_EQ(doc.plainText().find("color"), std::string::npos);
}

TEST(HtmlDocumentTest, BaseElementAndScriptLinks) {
    HtmlDocument doc = HtmlDocument::parse(
        R"html(<head><base href="http://cdn.example/root/"></head><p><a href="a.html">A</a>
           <a href="javascript:void(0)">B</a> <a href=" #top ">C</a></p>)html",
        "http://site.example/page");
    // The base element takes the place of the page's own address, even for a bare fragment. The
    // javascript link is left out of the list, yet its text "B" stays in the paragraph.
    std::vector<ui::HtmlLink> expected = {{"A", "http://cdn.example/root/a.html"},
                                          {"C", "http://cdn.example/root/#top"}};
    EXPECT_EQ(doc.links(), expected);
    EXPECT_EQ(doc.blocks().at(0).text(), "A B C");
}

TEST(HtmlDocumentTest, LineBreaksOrderedListsAndAnchors) {
    HtmlDocument doc = HtmlDocument::parse(
        "<p>a<br>b <br/> c</p><ol><li>x<li id=second>y</ol><p><a name=end></a>z</p>", "http://h/");
    auto& b = doc.blocks();
    ASSERT_EQ(b.size(), 4u);
    // Spaces on either side of a break are dropped, so "b <br/> c" gives "b\nc".
    EXPECT_EQ(b[0].text(), "a\nb\nc");
    // The list items have no end tags: the next <li> closes the first and </ol> closes the second.
    // The number, like the bullet, is part of the text.
    EXPECT_EQ(b[1].text(), "1. x");
    EXPECT_EQ(b[2].text(), "2. y");
    // Both id and the older name attribute set an anchor. The result is the index of the block it
    // lies in; the empty <a name=end> makes no block and points at the paragraph that holds it.
    EXPECT_EQ(doc.blockForAnchor("second"), 2u);
    EXPECT_EQ(doc.blockForAnchor("end"), 3u);
    EXPECT_FALSE(doc.blockForAnchor("missing"));
}

TEST(HtmlDocumentTest, LegacyChineseCharsetIsDecoded) {
    // "<meta charset=gbk><title>" + 中文 in GBK + "</title>"
    std::string html = "<meta charset=\"gbk\"><title>\xD6\xD0\xCE\xC4</title><p>\xD6\xD0</p>";
    // The meta element is the only sign of the encoding, so it has to be found in the raw bytes
    // before the title can be decoded.
    HtmlDocument doc = HtmlDocument::parse(html, "http://h/");
    EXPECT_EQ(doc.title(), "中文");
    EXPECT_EQ(doc.blocks().at(0).text(), "中");
}

TEST(HtmlDocumentTest, BrokenInputGivesAHandledResult) {
    // The loop expects no particular content, only that parsing and both readers return. The
    // explicit length 4 keeps the zero byte inside the third input, which would otherwise end the
    // string.
    for (std::string html :
         {std::string(), std::string("<<<>>><a href=>"), std::string("\xFF\xFE\x00\x01", 4),
          std::string(5000, '<') + "div", std::string(3000, 'x')}) {
        HtmlDocument doc = HtmlDocument::parse(html, "not a url");
        (void)doc.plainText();
        (void)doc.links();
    }
    std::string deep;
    // Opens 2000 nested elements and closes none.
    for (int i = 0; i < 1000; ++i) deep += "<div><span>";
    // Text beyond the nesting limit is dropped; what came before it stays.
    HtmlDocument doc = HtmlDocument::parse("<p>before</p>" + deep + "deep", "http://h/");
    EXPECT_EQ(doc.plainText(), "before\n");
}

}  // namespace
