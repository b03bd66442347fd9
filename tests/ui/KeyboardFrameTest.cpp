// The keyboard frame's text as the keyboard notifications carry it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/KeyboardFrame.h"
#include "ui/KeyboardPanel.h"

namespace {

TEST(KeyboardFrame, ReadsTheFrameworksRectangleText) {
    struct Case {
        const char* text;
        std::optional<gfx::Rect> rect;
    };
    // Spaces, signs, fractions and exponents are read, so 2e1 is 20. Missing inner braces, a
    // missing number, text after the end, a lone dot and a number too large for a double (1e999)
    // each give no rectangle at all, not a partial one.
    const Case cases[] = {
        {"{{0, 264}, {320, 216}}", gfx::Rect(0, 264, 320, 216)},
        {"{{0,352},{320,216}}", gfx::Rect(0, 352, 320, 216)},
        {"  { {-10.5 , 2e1} , { 0.25, 216 } }  ", gfx::Rect(-10.5, 20, 0.25, 216)},
        {"{{+1, 2}, {3, 4}}", gfx::Rect(1, 2, 3, 4)},
        {"", std::nullopt},
        {"{0, 264, 320, 216}", std::nullopt},
        {"{{0, 264}, {320}}", std::nullopt},
        {"{{0, 264}, {320, 216}} trailing", std::nullopt},
        {"{{a, 264}, {320, 216}}", std::nullopt},
        {"{{0, 264}, {320, 1e999}}", std::nullopt},
        {"{{., 264}, {320, 216}}", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::rectFromString(c.text), c.rect) << c.text;
}

TEST(KeyboardFrame, ReadsBackWhatTheKeyboardPosts) {
    // Halves and quarters are exact in binary, so the round trip can be compared with plain
    // equality.
    const gfx::Rect frame(0, 264.5, 320, 215.75);
    EXPECT_EQ(ui::rectFromString(ui::KeyboardPanel::rectText(frame)), frame);
}

}  // namespace
