// The rich text view: addresses found as UTF-16 ranges, taps on links, what is followed without a
// delegate, and the height measured for a width and margins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Application.h"
#include "ui/RichTextView.h"

namespace {

using ui::Range;
using ui::TextLink;

TEST(HyperlinkScanner, FindsWebAddressesAsUtf16Ranges) {
    struct Case {
        const char* text;
        std::vector<TextLink> links;
    };
    const Case cases[] = {
        {"see http://a.cn/x?y=1.", {{"http://a.cn/x?y=1", Range{4, 17}}}},
        {"HTTPS://A.cn", {{"HTTPS://A.cn", Range{0, 12}}}},
        {"好书www.b.cn/p，快看", {{"http://www.b.cn/p", Range{2, 10}}}},
        // A character outside the basic plane counts two units.
        {"😀 http://c.cn", {{"http://c.cn", Range{3, 11}}}},
        {"(http://d.cn) and http://e.cn", {{"http://d.cn", Range{1, 11}}, {"http://e.cn", Range{18, 11}}}},
        {"ftp://f.cn mailto:x@g.cn", {}},
        {"xwww.h.cn http:// www.", {}},
        {"《书》", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::HyperlinkScanner::scan(gfx::unicode::utf16(c.text)), c.links) << c.text;
}

class RichTextViewTest : public ::testing::Test {
protected:
    struct Taps : ui::RichTextViewDelegate {
        std::vector<TextLink> tapped;
        void textViewLinkTapped(ui::RichTextView&, const TextLink& link) override { tapped.push_back(link); }
    };

    RichTextViewTest() {
        ui::Application::shared().reset();
        window = uitest::makeWindow();
        view = ui::make<ui::RichTextView>(gfx::Rect(0, 100, 320, 100));
        // 10 points a character other than CJK, 20 a CJK one; lines 24 high.
        view->setFont(gfx::Font::systemFont(20));
        view->setEdgeInsets({5, 5, 0, 0});
        window->addSubview(view);
    }
    ~RichTextViewTest() override { ui::Application::shared().reset(); }

    void tapAt(double x, double y) { uitest::tap(*window, {x, 100 + y}); }

    fnd::ManualClockScope clock;
    gfx::TextMeasurerScope measurer{std::make_shared<gfx::FixedTextMeasurer>()};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::RichTextView> view;
};

TEST_F(RichTextViewTest, ATapOnALinkTellsTheDelegateAndOneBesideItDoesNot) {
    auto taps = std::make_shared<Taps>();
    view->setDelegate(taps);
    view->setText("ab http://x.cn cd");
    ASSERT_EQ(view->links().size(), 1u);
    tapAt(5 + 3 * 10 + 5, 5 + 12);   // on "h"
    tapAt(5 + 13 * 10 + 5, 5 + 12);  // on "n", the last of the link
    tapAt(5 + 14 * 10 + 5, 5 + 12);  // the space after it
    tapAt(5 + 1 * 10 + 5, 5 + 12);   // "b"
    tapAt(5 + 5 * 10, 5 + 30);       // below the only line
    ASSERT_EQ(taps->tapped.size(), 2u);
    EXPECT_EQ(taps->tapped[0].url, "http://x.cn");
    EXPECT_EQ(taps->tapped[1].range, (Range{3, 11}));
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty()) << "the delegate decides";
}

TEST_F(RichTextViewTest, ATouchHighlightsItsLinkUntilItEndsAndATouchThatLeavesTheLinkTapsNothing) {
    auto taps = std::make_shared<Taps>();
    view->setDelegate(taps);
    view->setText("http://x.cn yz");
    uitest::touch(*window, ui::TouchPhase::Began, {5 + 15, 100 + 17});
    ASSERT_TRUE(view->highlightedLink());
    EXPECT_EQ(view->highlightedLink()->url, "http://x.cn");
    uitest::touch(*window, ui::TouchPhase::Ended, {5 + 13 * 10 + 5, 100 + 17});
    EXPECT_FALSE(view->highlightedLink());
    EXPECT_TRUE(taps->tapped.empty());
}

TEST_F(RichTextViewTest, WithoutADelegateOnlyHttpAndHttpsLinksAreOpened) {
    view->setText("ab");
    view->setLinks({{"http://a.cn", Range{0, 1}}, {"ftp://b.cn", Range{1, 1}}});
    tapAt(10, 17);
    tapAt(20, 17);
    view->setLinks({{"", Range{0, 1}}, {"javascript:alert(1)", Range{1, 1}}});
    tapAt(10, 17);
    tapAt(20, 17);
    view->setLinks({{"HTTPS://c.cn/p", Range{0, 2}}});
    tapAt(10, 17);
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{"http://a.cn", "HTTPS://c.cn/p"}));
}

TEST_F(RichTextViewTest, LinksOnAWrappedLineAreFoundWhereTheyAreDrawn) {
    auto taps = std::make_shared<Taps>();
    view->setDelegate(taps);
    view->setFrame({0, 100, 165, 100});  // 160 points of text: the address does not fit after six CJK
    view->setText("一二三四五六http://q.cn");
    ASSERT_EQ(view->links().size(), 1u);
    tapAt(5 + 25, 5 + 24 + 12);  // second line: "t"
    tapAt(5 + 110, 5 + 12);      // first line: "六"
    tapAt(5 + 130, 5 + 12);      // first line, past its end
    ASSERT_EQ(taps->tapped.size(), 1u);
    EXPECT_EQ(taps->tapped[0].range, (Range{6, 11}));
}

TEST_F(RichTextViewTest, MeasuresTheHeightForAWidthAndMargins) {
    const gfx::Font font = gfx::Font::systemFont(20);
    EXPECT_EQ(ui::RichTextView::measureFrameHeightForText("", font, 310, {5, 5, 0, 0}), 5);
    EXPECT_EQ(ui::RichTextView::measureFrameHeightForText("ab", font, 310, {5, 5, 0, 0}), 24 + 5);
    // 15 CJK characters across 300 points: one line; with the left margin the last one wraps.
    EXPECT_EQ(ui::RichTextView::measureFrameHeightForText("一二三四五六七八九十一二三四五", font, 300,
                                                          {0, 0, 0, 0}),
              24);
    EXPECT_EQ(ui::RichTextView::measureFrameHeightForText("一二三四五六七八九十一二三四五", font, 300,
                                                          {5, 5, 3, 0}),
              48 + 8);
}

}  // namespace
