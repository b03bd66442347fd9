/*
 * Builds views through the Utils factories and checks their frames, texts and tags directly,
 * without a window or a running application.
 */
#include <gtest/gtest.h>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "util/Utils.h"

namespace {

// Five stars 12 wide with gaps of 2 give a width of 5 * 12 + 4 * 2 = 68, and the fifth star starts
// at 4 * 14 = 56. The rating label starts 5 past the stars, at 73, outside the view's own frame.
TEST(UtilsViewsTest, TheStarRatingLaysOutItsStarsAndWritesTheRating) {
    struct Case {
        std::optional<std::string> rating;
        const char* text;
    };
    // The rating is written with one decimal; an absent or unreadable one becomes 0.0.
    const Case cases[] = {{"7.5", "7.5"}, {"7", "7.0"}, {std::nullopt, "0.0"}, {"abc", "0.0"}};
    for (const auto& c : cases) {
        auto view = Utils::creatPopularityStarYThePopularityTheTagStarWidthStarHeightStarCountStar_star(
            nullptr, 20, 30, c.rating, 77, 12, 11, 5, 2);
        EXPECT_EQ(view->frame(), (gfx::Rect{20, 30, 68, 11}));
        EXPECT_EQ(view->tag(), 77);
        ASSERT_EQ(view->subviews().size(), 6u);
        EXPECT_EQ(view->subviews()[4]->frame(), (gfx::Rect{56, 0, 12, 11}));
        // The label is added after the stars, so it is the last subview.
        auto label = std::dynamic_pointer_cast<ui::Label>(view->subviews()[5]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->frame(), (gfx::Rect{73, 0, 30, 11}));
    }
}

TEST(UtilsViewsTest, FactoriesSetWhatTheyAreGiven) {
    auto label = Utils::getTagLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColor(
        gfx::Rect{1, 2, 3, 4}, gfx::Font::systemFont(15), gfx::Color::whiteColor(), gfx::TextAlignment::Right,
        "书名", 9, gfx::Color::clear());
    EXPECT_EQ(label->frame(), (gfx::Rect{1, 2, 3, 4}));
    EXPECT_EQ(label->text(), "书名");
    EXPECT_EQ(label->tag(), 9);
    EXPECT_EQ(label->textAlignment(), gfx::TextAlignment::Right);

    auto title = Utils::superTitleViewTextColorTitleNameTextFont(gfx::Rect{0, 0, 200, 44},
                                                                 gfx::Color::whiteColor(), "书架", 20);
    EXPECT_EQ(title->textAlignment(), gfx::TextAlignment::Center);
    EXPECT_EQ(title->backgroundColor(), gfx::Color::clear());

    // The back button takes no arguments, so its frame and type are fixed values that screens
    // share.
    auto back = Utils::BackBtn();
    EXPECT_EQ(back->frame(), (gfx::Rect{10, 4.5, 26, 25}));
    EXPECT_EQ(back->buttonType(), ui::ButtonType::Custom);
}

}  // namespace
