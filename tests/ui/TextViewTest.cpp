// Text views: the delegate's order, line breaks from the return key, the content growing with the text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "ui/KeyboardInput.h"
#include "ui/KeyboardPanel.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace {

using ui::TextView;

// Notes the delegate calls in the order they arrive and agrees to every request. The tests keep
// their own shared pointer to it so that they can read or clear the log.
struct ViewLog : ui::TextViewDelegate {
    std::vector<std::string> log;
    // The comma operator runs push_back first and then yields true, so the call is logged and
    // allowed in one expression.
    bool textViewShouldBeginEditing(TextView&) override { return log.push_back("shouldBegin"), true; }
    void textViewDidBeginEditing(TextView&) override { log.push_back("didBegin"); }
    bool textViewShouldEndEditing(TextView&) override { return log.push_back("shouldEnd"), true; }
    void textViewDidEndEditing(TextView&) override { log.push_back("didEnd"); }
    bool textViewShouldChangeTextInRange(TextView&, ui::Range r, const std::string& s) override {
        // Writes the range as location,length and then the new text in quotes, so typing into an
        // empty view gives "shouldChange 0,0 '评论'".
        log.push_back("shouldChange " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" +
                      s + "'");
        return true;
    }
    void textViewDidChange(TextView&) override { log.push_back("didChange"); }
};

TEST(TextViewTest, TypingGoesThroughTheDelegateAndReturnBreaksTheLine) {
    fnd::ManualClockScope clock;
    gfx::TextMeasurerScope measurer(std::make_shared<gfx::FixedTextMeasurer>());
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto view = ui::make<TextView>(gfx::Rect(10, 10, 300, 100));
    auto log = std::make_shared<ViewLog>();
    view->setDelegate(log);
    window->addSubview(view);
    // A finger down and up at (50, 50) falls inside the view and starts the editing. No call to
    // becomeFirstResponder is needed.
    window->sendTouches({ui::TouchInput{1, ui::TouchPhase::Began, {50, 50}}});
    window->sendTouches({ui::TouchInput{1, ui::TouchPhase::Ended, {50, 50}}});
    ASSERT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(ui::KeyboardPanel::isVisible());
    // Taken while the view is still empty, as the measure that the two lines of text must exceed
    // later.
    double before = view->contentSize().height;
    auto input = ui::KeyboardInput::current();
    ASSERT_TRUE(input);
    input->insertText("评论");
    input->pressReturn();
    input->insertText("x");
    EXPECT_EQ(view->text(), "评论\nx");
    EXPECT_GT(view->contentSize().height, before);
    view->resignFirstResponder();
    // The panel's visibility is checked only after half a second on the manual clock, once the
    // view has given up first responder.
    clock.advance(0.5);
    // Locations count characters and not bytes: after the two ideographs of "评论" the return key
    // reports 2,0, and the x after it 3,0. Return goes through the same shouldChange and didChange
    // pair as typed text.
    std::vector<std::string> expected = {"shouldBegin",
                                         "didBegin",
                                         "shouldChange 0,0 '评论'",
                                         "didChange",
                                         "shouldChange 2,0 '\n'",
                                         "didChange",
                                         "shouldChange 3,0 'x'",
                                         "didChange",
                                         "shouldEnd",
                                         "didEnd"};
    EXPECT_EQ(log->log, expected);
    EXPECT_FALSE(ui::KeyboardPanel::isVisible());

    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST(TextViewTest, TheCaretFollowsTapsAndKeysAndHomeAndEndKeepToTheLine) {
    fnd::ManualClockScope clock;
    gfx::TextMeasurerScope measurer(std::make_shared<gfx::FixedTextMeasurer>());
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto view = ui::make<TextView>(gfx::Rect(0, 0, 300, 200));
    auto log = std::make_shared<ViewLog>();
    view->setDelegate(log);
    window->addSubview(view);
    view->setText("one\ntwo three");
    // Taps in window coordinates. They equal the view's own here, because its frame starts at (0,
    // 0).
    auto tapAt = [&](gfx::Point p) {
        window->sendTouches({ui::TouchInput{1, ui::TouchPhase::Began, p}});
        window->sendTouches({ui::TouchInput{1, ui::TouchPhase::Ended, p}});
    };
    tapAt({50, 50});
    ASSERT_TRUE(view->isEditing());
    // The two lines end at 8 + 2 × 14.4 = 36.8, so this tap falls below the text and the caret
    // goes to its end, after all 13 characters.
    EXPECT_EQ(view->selectedRange(), (ui::Range{13, 0}));
    // Latin letters are 6 points wide at 12 points; lines 14.4 high inside the 8-point inset.
    tapAt({8 + 6 * 3 + 1, 8 + 14.4 * 1.5});
    // x = 27 is 19 points into the line, just past three letters of 6, and y = 29.6 lies in the
    // second line. That line starts at index 4, after "one" and the break, so the caret stands at
    // 4 + 3 = 7.
    EXPECT_EQ(view->selectedRange(), (ui::Range{7, 0})) << "after \"two\" on the second line";
    view->pressEditKey(ui::EditKey::Home, false);
    EXPECT_EQ(view->selectedRange(), (ui::Range{4, 0}));
    // Passing true extends the selection from the caret at 4 over the 9 characters of "two three".
    // With false the key only moves the caret.
    view->pressEditKey(ui::EditKey::End, true);
    EXPECT_EQ(view->selectedRange(), (ui::Range{4, 9}));
    // Emptied so that front() below is the call made for this insertion.
    log->log.clear();
    view->insertText("2");
    EXPECT_EQ(view->text(), "one\n2");
    EXPECT_EQ(log->log.front(), "shouldChange 4,9 '2'") << "the delegate gets the selection it replaces";
    // Puts the caret on the first line, so that End has a line break ahead of it to stop at.
    tapAt({8 + 1, 8 + 14.4 * 0.5});
    view->pressEditKey(ui::EditKey::End, false);
    EXPECT_EQ(view->selectedRange(), (ui::Range{3, 0})) << "End stops at the line break";
    view->pressReturn();
    // The new break goes in at 3, ahead of the old one, which leaves an empty line between "one"
    // and "2".
    EXPECT_EQ(view->text(), "one\n\n2");
    view->resignFirstResponder();
    clock.advance(0.5);
}

// Each mark at the edge of a text view's line, as a tap finds the lines: a closing mark where it would begin
// the second line takes the character ahead of it down, an opening one where it would end the first goes
// down with what it opens.
TEST(TextViewTest, NoLineBeginsWithAClosingMarkNorEndsWithAnOpeningOne) {
    fnd::ManualClockScope clock;
    gfx::TextMeasurerScope measurer(std::make_shared<gfx::FixedTextMeasurer>());
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    // Ten-point type: eighteen ideographs fill a line of 180 points inside the insets.
    auto view = ui::make<TextView>(gfx::Rect(10, 10, 180 + 2 * TextView::kInset, 100));
    view->setFont(gfx::Font::systemFont(10));
    window->addSubview(view);
    // The vertical middle of the second line in the view's own coordinates: the inset, one whole
    // line and half of the next.
    const double secondLine = TextView::kInset + 1.5 * view->font().lineHeight();
    // At the left inset the character found is the first one of the second line, so its index
    // tells where the first line was broken.
    auto secondLineStart = [&] { return view->characterIndexAtPoint({TextView::kInset, secondLine}); };
    const std::string filler = "一二三四五六七八九十一二三四五六七";  // seventeen
    for (const char* mark :
         {"，", "。", "、", "；", "：", "？", "！", "）", "》", "」", "』", "】", "〉", "”", "’", "…"}) {
        // Adds the mark to any failure message, since all marks share the same expectations.
        SCOPED_TRACE(mark);
        // 甲 at index 17 is the eighteenth character and fills the line, so the mark at 18 would
        // begin the next. Breaking ahead of 甲 makes the second line start at 17.
        view->setText(filler + "甲" + mark + "乙丙");
        EXPECT_EQ(secondLineStart(), 17u) << "甲 goes down with the mark";
    }
    for (const char* mark : {"（", "《", "「", "『", "【", "〈", "“", "‘"}) {
        SCOPED_TRACE(mark);
        // Here the mark itself is the eighteenth character, at index 17, and would end the first
        // line if nothing held it back.
        view->setText(filler + mark + "乙丙");
        const size_t start = secondLineStart();
        EXPECT_LE(start, 17u) << "the mark goes down with 乙";
        // One filler character may go down along with the mark, but no more than that.
        EXPECT_GE(start, 16u);
    }
}

}  // namespace
