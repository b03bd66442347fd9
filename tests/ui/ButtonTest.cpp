// What a button draws in its states: a disabled one looks disabled unless it was given disabled-state
// art of its own.
#include <gtest/gtest.h>

#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

using namespace ui;

namespace {

class ButtonTest : public ::testing::Test {
protected:
    static std::shared_ptr<gfx::Image> solid(gfx::Color color) {
        gfx::Surface surface(40, 20, 1);
        surface.clear(color);
        return surface.snapshot();
    }
    // The colour drawn at a point of the window, which is white where nothing else is drawn.
    gfx::Color pixel(Window& window, gfx::Point p) {
        gfx::Surface surface(320, 480, 1);
        surface.clear(gfx::Color::whiteColor());
        window.renderScreen(surface.canvas());
        return surface.colorAtPoint(p.x, p.y);
    }
    static void expectNear(gfx::Color got, gfx::Color want) {
        EXPECT_NEAR(got.r, want.r, 0.02);
        EXPECT_NEAR(got.g, want.g, 0.02);
        EXPECT_NEAR(got.b, want.b, 0.02);
    }
    fnd::ManualClockScope clock;
};

TEST_F(ButtonTest, ADisabledButtonFadesWhatItHasNoDisabledStateValueFor) {
    const gfx::Color red = gfx::Color::redColor(), blue = gfx::Color::blueColor();
    const double faded = Button::kDisabledAlpha;
    // Red faded over white.
    const gfx::Color pale{1, 1 - faded, 1 - faded, 1};
    struct Case {
        const char* name;
        bool enabled;
        bool ownDisabledArt;  // a disabled background, title colour and image of its own
        bool adjustsImage;
        gfx::Color background;  // drawn at the button's corner
        double titleAlpha;
        double imageAlpha;
    };
    const Case cases[] = {
        {"enabled", true, false, true, red, 1, 1},
        {"disabled", false, false, true, pale, faded, faded},
        {"disabled with its own disabled art", false, true, true, blue, 1, 1},
        {"disabled, images not adjusted", false, false, false, red, faded, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = uitest::makeWindow();
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({20, 100, 120, 40});
        button->setBackgroundImageForState(solid(red), ControlState::Normal);
        button->setImageForState(solid(gfx::Color::blackColor()), ControlState::Normal);
        button->setTitleForState("保存", ControlState::Normal);
        button->setTitleColorForState(gfx::Color::whiteColor(), ControlState::Normal);
        if (c.ownDisabledArt) {
            button->setBackgroundImageForState(solid(blue), ControlState::Disabled);
            button->setImageForState(solid(blue), ControlState::Disabled);
            button->setTitleColorForState(gfx::Color::white(0.9), ControlState::Disabled);
        }
        button->setAdjustsImageWhenDisabled(c.adjustsImage);
        button->setEnabled(c.enabled);
        window->addSubview(button);
        expectNear(pixel(*window, {22, 102}), c.background);
        EXPECT_DOUBLE_EQ(button->titleLabel()->textColor().a, c.titleAlpha);
        EXPECT_DOUBLE_EQ(button->imageView()->alpha(), c.imageAlpha);
        if (c.ownDisabledArt) {
            EXPECT_DOUBLE_EQ(button->titleLabel()->textColor().r, 0.9);
        }

        // Enabled again, it looks as it did before.
        button->setEnabled(true);
        expectNear(pixel(*window, {22, 102}), red);
        EXPECT_DOUBLE_EQ(button->titleLabel()->textColor().a, 1);
        EXPECT_DOUBLE_EQ(button->imageView()->alpha(), 1);
    }
}

}  // namespace
