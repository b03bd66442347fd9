// Laying out a page for the web view with fixed advances (CJK 1 em, other 0.5 em, lines 1.2 em).
#include <gtest/gtest.h>

#include <memory>

#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"
#include "ui/HtmlLayout.h"

namespace {

using ui::HtmlDocument;
using ui::HtmlFragmentKind;
using ui::HtmlLayout;

class HtmlLayoutTest : public ::testing::Test {
protected:
    gfx::TextMeasurerScope measurer_{std::make_shared<gfx::FixedTextMeasurer>()};
};

TEST_F(HtmlLayoutTest, CjkTextWrapsBetweenCharactersAndHeadingsAreBigger) {
    // Width 200 leaves 184 points inside the margins: 11 characters of 16 points per line.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "书";
    HtmlLayout layout =
        HtmlLayout::layout(HtmlDocument::parse("<h1>标题</h1><p>" + twenty + "</p>", "http://h/"), 200);
    auto& f = layout.fragments();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].font.pointSize(), 32);
    EXPECT_TRUE(f[0].font.isBold());
    EXPECT_EQ(f[0].frame, gfx::Rect(8, 8, 64, 38.4));
    EXPECT_EQ(f[1].text.size(), 11u);
    EXPECT_EQ(f[2].text.size(), 9u);
    EXPECT_EQ(f[1].frame.x(), 8);
    EXPECT_DOUBLE_EQ(f[2].frame.y() - f[1].frame.y(), 16 * 1.2);
    EXPECT_FALSE(f[1].font.isBold());
    EXPECT_DOUBLE_EQ(layout.height(), f[2].frame.maxY() + 8);
}

// The text of each line, fragments of one line joined.
std::vector<std::u16string> lineTexts(const HtmlLayout& layout) {
    std::vector<std::u16string> lines;
    double y = -1;
    for (auto& f : layout.fragments()) {
        if (lines.empty() || f.frame.maxY() > y + 0.01) {
            lines.emplace_back();
            y = f.frame.maxY();
        }
        lines.back() += f.text;
    }
    return lines;
}

// Chinese text's line breaking: a closing mark that would begin a line takes the character ahead of it
// down with it, and an opening mark that would end a line goes down to the next with what it opens; only
// a line too narrow for the two lets them part. Width 200 holds 11 ideographs, or "a" and 10 ideographs
// and a narrow mark.
TEST_F(HtmlLayoutTest, ClosingMarksNeverBeginALineAndOpeningMarksNeverEndOne) {
    const std::u16string ten = u"书书书书书书书书书书";
    struct Case {
        std::u16string body;
        double width;
        std::vector<std::u16string> lines;
    };
    std::vector<Case> cases;
    // Each mark placed where it would begin, or end, the first line.
    for (char16_t mark : std::u16string(u"、。，．：；？！）］｝」』】》〉〕〗〙〛〞〟｠｣､｡"))
        cases.push_back({ten + u"书" + mark + u"完", 200, {ten, std::u16string(u"书") + mark + u"完"}});
    for (char16_t mark : std::u16string(u"”’…‥"))
        cases.push_back(
            {u"a" + ten + u"书" + mark + u"完", 200, {u"a" + ten, std::u16string(u"书") + mark + u"完"}});
    for (char16_t mark : std::u16string(u"（［｛「『【《〈〔〖〘〚〝｟｢"))
        cases.push_back({ten + mark + u"完完", 200, {ten, std::u16string(1, mark) + u"完完"}});
    for (char16_t mark : std::u16string(u"“‘"))
        cases.push_back({u"a" + ten + mark + u"完完", 200, {u"a" + ten, std::u16string(1, mark) + u"完完"}});
    const Case more[] = {
        // Marks in a row go down together, and so do an opening mark and the quote it opens.
        {ten + u"书。”完", 200, {ten, u"书。”完"}},
        {u"a" + ten + u"书……完", 200, {u"a" + ten, u"书……完"}},
        {u"书书书书书书书书书《“完”》", 200, {u"书书书书书书书书书", u"《“完”》"}},
        // A line may break between a closing mark and an opening one.
        {ten + u"。「完」", 200, {ten + u"。", u"「完」"}},
        // Across a link's edge.
        {ten + u"<a href='/x'>链</a>。完", 200, {ten, u"链。完"}},
        {ten + u"<a href='/x'>《链</a>》", 200, {ten, u"《链》"}},
        // Marks that keep a line's edge only when a line has room for them with their neighbour.
        {u"书。", 20, {u"书", u"。"}},
        {u"《书", 20, {u"《", u"书"}},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const auto& c : cases) {
        const std::string body = gfx::unicode::utf8(c.body);
        SCOPED_TRACE(body);
        HtmlLayout layout =
            HtmlLayout::layout(HtmlDocument::parse("<p>" + body + "</p>", "http://h/"), c.width);
        EXPECT_EQ(lineTexts(layout), c.lines);
    }
}

TEST_F(HtmlLayoutTest, LatinWordsWrapAtSpacesAndLongWordsBreakAnywhere) {
    // 8 points a character: 23 characters fit in 184 points.
    HtmlLayout layout = HtmlLayout::layout(
        HtmlDocument::parse("<p>aaaaaaaaaa bbbbbbbbbb cccccccccc " + std::string(30, 'x') + "</p>",
                            "http://h/"),
        200);
    std::vector<std::u16string> lines;
    for (auto& f : layout.fragments()) lines.push_back(f.text);
    std::vector<std::u16string> expected = {u"aaaaaaaaaa bbbbbbbbbb", u"cccccccccc",
                                            u"xxxxxxxxxxxxxxxxxxxxxxx", u"xxxxxxx"};
    EXPECT_EQ(lines, expected);
}

TEST_F(HtmlLayoutTest, LinksAreBlueUnderlinedAndFoundByPoint) {
    HtmlLayout layout = HtmlLayout::layout(
        HtmlDocument::parse("<p>看 <a href='/b?id=1'>下一页</a> 完</p>", "http://h.example/a/"), 320);
    const ui::HtmlFragment* link = nullptr;
    for (auto& f : layout.fragments()) {
        if (!f.href.empty()) link = &f;
    }
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text, u"下一页");
    EXPECT_TRUE(link->underline);
    EXPECT_EQ(link->color, HtmlLayout::linkColor());
    EXPECT_EQ(layout.linkAtPoint(link->frame.center()), "http://h.example/b?id=1");
    EXPECT_EQ(layout.linkAtPoint({link->frame.minX() - 6, link->frame.midY()}), "");
    EXPECT_EQ(layout.linkAtPoint({link->frame.midX(), link->frame.maxY() + 20}), "");
}

TEST_F(HtmlLayoutTest, ImagesTakeTheirSizeScaledToTheWidth) {
    HtmlDocument doc = HtmlDocument::parse(
        "<img src='a.png' width=400 height=100><img src='b.png'><img src='c.png' width=50>", "http://h/");
    auto loaded = [](const std::string& src) -> std::optional<gfx::Size> {
        if (src == "http://h/c.png") return gfx::Size{100, 40};
        return std::nullopt;
    };
    HtmlLayout layout = HtmlLayout::layout(doc, 320, loaded);
    auto& f = layout.fragments();
    ASSERT_EQ(f.size(), 2u) << "an image of unknown size takes no room until it has loaded";
    EXPECT_EQ(f[0].kind, HtmlFragmentKind::Image);
    EXPECT_EQ(f[0].frame, gfx::Rect(8, 8, 304, 76));
    EXPECT_EQ(f[1].src, "http://h/c.png");
    EXPECT_EQ(f[1].frame.size, (gfx::Size{50, 20}));
}

TEST_F(HtmlLayoutTest, ItalicAndEmphasisAreDrawnInTheItalicFace) {
    struct Case {
        const char* html;
        bool bold, italic;
    };
    const Case cases[] = {
        {"<p>正</p>", false, false},          {"<p><i>斜</i></p>", false, true},
        {"<p><em>斜</em></p>", false, true},  {"<p><b><i>粗斜</i></b></p>", true, true},
        {"<h2><em>题</em></h2>", true, true}, {"<p><a href='/x'><i>链</i></a></p>", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        HtmlLayout layout = HtmlLayout::layout(HtmlDocument::parse(c.html, "http://h/"), 200);
        ASSERT_FALSE(layout.fragments().empty());
        for (auto& f : layout.fragments()) {
            EXPECT_EQ(f.font.isItalic(), c.italic);
            EXPECT_EQ(f.font.isBold(), c.bold);
        }
    }
}

TEST_F(HtmlLayoutTest, FramesAreBoxesAndFormControlsHaveTheirOwnLines) {
    HtmlDocument doc = HtmlDocument::parse(
        "<iframe src='/f.html' title='框'></iframe><form action='/s'><input name=q><input type=submit "
        "value=找>"
        "</form>",
        "http://h/p");
    ASSERT_EQ(doc.frameSources(), std::vector<std::string>{"http://h/f.html"});
    HtmlLayout layout = HtmlLayout::layout(doc, 320);
    auto& f = layout.fragments();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].kind, HtmlFragmentKind::FrameBox);
    EXPECT_EQ(f[1].href, "http://h/f.html") << "a frame not loaded is a link to it";
    EXPECT_EQ(f[1].frameIndex, -1);
    EXPECT_TRUE(f[0].frame.contains(f[1].frame.center()));
    EXPECT_EQ(f[2].kind, HtmlFragmentKind::Field);
    EXPECT_EQ(f[2].frame.size, (gfx::Size{HtmlLayout::kFieldWidth, HtmlLayout::kControlHeight}));
    EXPECT_EQ(f[3].kind, HtmlFragmentKind::Button);
    EXPECT_EQ(layout.fragmentAtPoint(f[3].frame.center()), &f[3]);

    // Once loaded, the frame's own links are the frame's.
    doc.setFrameContent(0, {ui::HtmlRun{"内", false, false, "http://ad/x"}});
    layout = HtmlLayout::layout(doc, 320);
    EXPECT_EQ(layout.fragments()[1].href, "http://ad/x");
    EXPECT_EQ(layout.fragments()[1].frameIndex, 0);
}

}  // namespace
