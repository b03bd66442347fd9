// The window host draws a frame only when the screen is marked as needing one: every change of what
// shows must mark it, and a pass in which nothing changes must not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/ProgressView.h"
#include "ui/ScrollView.h"
#include "ui/StatusBar.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

using namespace ui;

namespace {

std::shared_ptr<gfx::Image> redSquare() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = gfx::Image::imageWithSurface(s, 1);
    cairo_surface_destroy(s);
    return image;
}

class DisplayDirtyTest : public ::testing::Test {
protected:
    fnd::ManualClockScope clock;
    std::shared_ptr<Window> window = uitest::makeWindow();
    std::shared_ptr<View> plain = make<View>(gfx::Rect(10, 30, 100, 40));
    std::shared_ptr<View> other = make<View>(gfx::Rect(10, 80, 100, 40));
    std::shared_ptr<Label> label = make<Label>(gfx::Rect(10, 130, 200, 20));
    std::shared_ptr<ImageView> image = make<ImageView>(gfx::Rect(10, 160, 40, 40));
    std::shared_ptr<TextField> field = make<TextField>(gfx::Rect(10, 210, 200, 30));
    std::shared_ptr<ScrollView> scroll = make<ScrollView>(gfx::Rect(0, 250, 320, 100));
    std::shared_ptr<Button> button = Button::buttonWithType(ButtonType::RoundedRect);
    std::shared_ptr<ProgressView> progress = make<ProgressView>();
    std::shared_ptr<ActivityIndicatorView> spinner =
        make<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    gfx::Surface surface{320, 480, 1};

    void SetUp() override {
        label->setText("书架");
        scroll->setContentSize({320, 1000});
        button->setFrame({200, 30, 100, 40});
        button->setTitleForState("确定", ControlState::Normal);
        progress->setFrame({10, 360, 200, 10});
        for (auto& v : std::vector<std::shared_ptr<View>>{plain, other, label, image, field, scroll, button,
                                                          progress, spinner})
            window->addSubview(v);
        settle();
    }
    void TearDown() override {
        AlertView::dismissAll();
        KeyboardPanel::reset();
        StatusBar::shared().reset();
        settle();
    }
    // Lays out and draws what is pending, as a frame of the host does, and takes the mark.
    void settle() {
        clock.advance(0);
        window->renderScreen(surface.canvas());
        View::takeDisplayDirty();
    }
};

// One change of each kind, each starting from a screen just drawn.
TEST_F(DisplayDirtyTest, EveryKindOfChangeMarksTheScreen) {
    auto picture = redSquare();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"setNeedsDisplay", [&] { plain->setNeedsDisplay(); }},
        {"frame",
         [&] {
             plain->setFrame({12, 30, 100, 40});
         }},
        {"bounds origin",
         [&] {
             plain->setBounds({0, 5, 100, 40});
         }},
        {"center",
         [&] {
             plain->setCenter({70, 60});
         }},
        {"alpha", [&] { plain->setAlpha(0.5); }},
        {"hidden", [&] { other->setHidden(true); }},
        {"transform", [&] { plain->setTransform(gfx::AffineTransform::rotation(0.1)); }},
        {"background colour", [&] { plain->setBackgroundColor(gfx::Color::rgba(0, 0, 1)); }},
        {"opaque", [&] { plain->setOpaque(false); }},
        {"clips to bounds", [&] { plain->setClipsToBounds(true); }},
        {"content mode", [&] { image->setContentMode(ContentMode::Center); }},
        {"add subview", [&] { plain->addSubview(make<View>(gfx::Rect(0, 0, 5, 5))); }},
        {"remove from superview", [&] { spinner->removeFromSuperview(); }},
        {"bring to front", [&] { window->bringSubviewToFront(plain); }},
        {"corner radius", [&] { plain->layer().setCornerRadius(4); }},
        {"border", [&] { plain->layer().setBorderWidth(1); }},
        {"layer contents", [&] { plain->layer().setContents(picture); }},
        {"sublayer", [&] { plain->layer().addSublayer(Layer::layer()); }},
        {"label text", [&] { label->setText("书城"); }},
        {"label colour", [&] { label->setTextColor(gfx::Color::rgba(1, 0, 0)); }},
        {"image", [&] { image->setImage(picture); }},
        {"field text", [&] { field->setText("三体"); }},
        {"scroll offset",
         [&] {
             scroll->setContentOffset({0, 40});
         }},
        {"scroll indicator style", [&] { scroll->setIndicatorStyle(ScrollIndicatorStyle::White); }},
        {"progress", [&] { progress->setProgress(0.5); }},
        {"progress style", [&] { progress->setProgressViewStyle(ProgressViewStyle::Bar); }},
        {"button highlight", [&] { button->setHighlighted(true); }},
        {"status bar shown", [&] { StatusBar::shared().setHidden(false); }},
        {"status bar style", [&] { StatusBar::shared().setStyle(StatusBarStyle::BlackOpaque); }},
        {"alert",
         [&] {
             auto alert = make<AlertView>("温馨提示", "", std::weak_ptr<AlertViewDelegate>(), "确定");
             alert->show();
         }},
        {"keyboard", [&] { field->becomeFirstResponder(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        c.change();
        EXPECT_TRUE(View::takeDisplayDirty());
    }
}

// A view that cannot show (hidden itself or below a hidden view, or in no window) does not mark the
// screen: a spinner turning in a hidden bar would have the screen drawn for ever. It marks the screen
// when it comes to show, and when it is hidden.
TEST_F(DisplayDirtyTest, AViewThatCannotShowDoesNotMarkTheScreen) {
    auto bar = make<View>(gfx::Rect(0, 400, 320, 44));
    auto turning = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    bar->addSubview(turning);
    window->addSubview(bar);
    turning->startAnimating();
    settle();
    bar->setHidden(true);
    EXPECT_TRUE(View::takeDisplayDirty()) << "hiding";
    clock.advance(1);
    EXPECT_FALSE(View::takeDisplayDirty()) << "turning below a hidden view";
    bar->setHidden(false);
    EXPECT_TRUE(View::takeDisplayDirty()) << "shown again";
    clock.advance(0.2);
    EXPECT_TRUE(View::takeDisplayDirty()) << "turning where it shows";
    bar->removeFromSuperview();
    EXPECT_TRUE(View::takeDisplayDirty()) << "taken out of the window";
    clock.advance(1);
    EXPECT_FALSE(View::takeDisplayDirty()) << "turning in no window";
    window->addSubview(bar);
    EXPECT_TRUE(View::takeDisplayDirty()) << "back in the window";
    turning->stopAnimating();
}

// Typing and composing in a field being edited mark the screen as they go.
TEST_F(DisplayDirtyTest, EditingMarksTheScreen) {
    field->becomeFirstResponder();
    clock.advance(1);
    settle();
    field->setMarkedText("zhong");
    EXPECT_TRUE(View::takeDisplayDirty()) << "pre-edit";
    settle();
    field->insertText("中");
    EXPECT_TRUE(View::takeDisplayDirty()) << "text";
}

// What moves by itself marks the screen on every step of the clock while it moves, and no longer once
// it has stopped.
TEST_F(DisplayDirtyTest, AnimationsMarkEveryStepUntilTheyEnd) {
    struct Case {
        const char* what;
        std::function<void()> start;
        double runs;  // seconds it moves for
    };
    const std::vector<Case> cases = {
        {"view animation", [&] { View::animateWithDuration(0.3, [&] { plain->setAlpha(0.2); }); }, 0.3},
        {"scroll animation",
         [&] {
             scroll->setContentOffsetAnimated({0, 300}, true);
         },
         0.2},
        {"status bar fade", [&] { StatusBar::shared().setHidden(false, StatusBarAnimation::Fade); }, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        c.start();
        for (double t = 0; t < c.runs; t += 0.05) {
            clock.advance(0.05);
            bool marked = View::takeDisplayDirty() || StatusBar::shared().isFading();
            EXPECT_TRUE(marked) << "at " << t;
            window->renderScreen(surface.canvas());
        }
        clock.advance(2);
        settle();
        clock.advance(1);
        EXPECT_FALSE(View::takeDisplayDirty());
        EXPECT_FALSE(StatusBar::shared().isFading());
    }
    // The spinner turns on its own timer.
    spinner->startAnimating();
    settle();
    clock.advance(0.2);
    EXPECT_TRUE(View::takeDisplayDirty()) << "spinner";
    spinner->stopAnimating();
}

// Drawing a frame and passes of the loop with nothing happening leave the screen unmarked, and setting
// values a view already has does not mark it either: otherwise the host would draw for ever.
TEST_F(DisplayDirtyTest, AnIdlePassDoesNotMarkTheScreen) {
    auto cell = make<TableViewCell>(TableViewCellStyle::Subtitle, "cell");
    cell->setFrame({0, 400, 320, 44});
    cell->textLabel()->setText("三体");
    window->addSubview(cell);
    StatusBar::shared().setHidden(false);
    settle();
    window->renderScreen(surface.canvas());
    EXPECT_FALSE(View::takeDisplayDirty()) << "drawing a frame";
    clock.advance(5);
    EXPECT_FALSE(View::takeDisplayDirty()) << "passes of the loop";
    plain->setFrame(plain->frame());
    plain->setAlpha(plain->alpha());
    plain->setBackgroundColor(plain->backgroundColor());
    plain->setHidden(plain->isHidden());
    plain->setClipsToBounds(plain->clipsToBounds());
    EXPECT_FALSE(View::takeDisplayDirty()) << "values it already had";
}

}  // namespace
