// A text view keeps the caret's line in view while typing, pasting, deleting and moving the caret.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Clock.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/KeyboardInput.h"
#include "ui/Pasteboard.h"
#include "ui/TextView.h"

namespace {

// Returns an empty string when n is zero or negative, since the loop then never runs.
std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Each test starts with the text view already being edited and `input` set to the current keyboard
// input. The clock and the measurer are declared ahead of the view, so they exist before the
// constructor body builds it and outlive it at teardown.
class TextViewCaretTest : public ::testing::Test {
protected:
    TextViewCaretTest() {
        window = uitest::makeWindow();
        // 16-point type: 18 CJK characters a line in 294 points, lines 19.2 high; five lines show.
        view = ui::make<ui::TextView>(gfx::Rect(5, 5, 310, 110));
        view->setFont(gfx::Font::systemFont(16));
        window->addSubview(view);
        // The tap lands inside the view, whose frame runs from 5 to 315 across and 5 to 115 down.
        // It has to come before the next line, because the view must be editing for there to be a
        // current input.
        uitest::tap(*window, {100, 40});
        input = ui::KeyboardInput::current();
    }
    ~TextViewCaretTest() override {
        // Editing ends while the window is still there, and the clock then moves on a second so
        // that work waiting on it can run before the members go.
        view->resignFirstResponder();
        clock.advance(1);
    }

    // Whether the caret's line lies inside what the view shows.
    bool caretShown() const {
        const gfx::Rect caret = view->caretRect();
        const double top = view->contentOffset().y;
        // Both edges are compared in content coordinates. The 0.01 absorbs rounding from adding up
        // line heights such as 19.2.
        return caret.y() >= top - 0.01 && caret.y() + caret.height() <= top + view->bounds().height() + 0.01;
    }

    fnd::ManualClockScope clock;
    gfx::TextMeasurerScope measurer{std::make_shared<gfx::FixedTextMeasurer>()};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextView> view;
    std::shared_ptr<ui::KeyboardInput> input;
};

TEST_F(TextViewCaretTest, TypingPastTheBottomScrollsTheCaretIntoView) {
    ASSERT_TRUE(input);
    for (int i = 0; i < 200; ++i) {
        input->insertText("字");
        ASSERT_TRUE(caretShown()) << "after " << i + 1 << " characters";
    }
    // 200 characters at 18 a line make 12 lines, 12 × 19.2 = 230.4 points, so a view 110 high has
    // to scroll by more than 100.
    EXPECT_GT(view->contentOffset().y, 100);
    EXPECT_LE(view->contentOffset().y, view->contentSize().height - view->bounds().height());
}

TEST_F(TextViewCaretTest, MovingTheCaretBackScrollsUpAndDeletingKeepsItShown) {
    ASSERT_TRUE(input);
    input->insertText(repeated("字", 200));
    ASSERT_TRUE(caretShown());
    for (int i = 0; i < 200; ++i) input->pressEditKey(ui::EditKey::Left, false);
    EXPECT_EQ(view->selectedRange(), (ui::Range{0, 0}));
    EXPECT_EQ(view->contentOffset().y, 0);
    input->pressEditKey(ui::EditKey::End, false);
    // Selecting all and pressing Right without extending leaves the caret at the end of the text,
    // ready for the deletions.
    input->pressEditKey(ui::EditKey::SelectAll, false);
    input->pressEditKey(ui::EditKey::Right, false);
    EXPECT_TRUE(caretShown()) << "at the end again";
    for (int i = 0; i < 150; ++i) input->deleteBackward();
    EXPECT_TRUE(caretShown());
    // The 50 characters left need three lines, 57.6 points, which fit the view. The difference of
    // heights can therefore be negative, and max() keeps the limit at zero.
    EXPECT_LE(view->contentOffset().y,
              std::max(0.0, view->contentSize().height - view->bounds().height()) + 0.01);
}

TEST_F(TextViewCaretTest, PastingALongTextAndComposingFollowTheCaret) {
    ASSERT_TRUE(input);
    ui::Pasteboard::general().setString(repeated("abc ", 120));
    input->pressEditKey(ui::EditKey::Paste, false);
    EXPECT_TRUE(caretShown());
    EXPECT_GT(view->contentOffset().y, 0);
    input->pressReturn();
    // Marked text is not committed yet. It stands on the new line that Return has just opened at
    // the bottom, so the view has to follow it too.
    input->setMarkedText("zhong");
    EXPECT_TRUE(caretShown()) << "the composition stands at the caret";
}

TEST_F(TextViewCaretTest, ATapMovesTheCaretWithoutScrollingAwayFromIt) {
    ASSERT_TRUE(input);
    input->insertText(repeated("字", 200));
    const double offset = view->contentOffset().y;
    uitest::tap(*window, {100, 40});
    EXPECT_TRUE(caretShown());
    EXPECT_EQ(view->contentOffset().y, offset) << "the tapped line is on screen already";
    // The caret stood at 200, after the last character, so a smaller location proves that the tap
    // did move it.
    EXPECT_LT(view->selectedRange().location, 200u);
}

}  // namespace
