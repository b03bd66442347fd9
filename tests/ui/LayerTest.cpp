// Standalone layers: sublayers drawn over their view's content, implicit animations that a transaction
// can lengthen or switch off; and the flip transition of a view's content.
#include <gtest/gtest.h>

#include <numbers>

#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"

using namespace ui;

namespace {

class LayerTest : public ::testing::Test {
protected:
    // Time stands still until a test advances it, so an animation can be examined at a chosen
    // moment.
    fnd::ManualClockScope clock;
};

TEST_F(LayerTest, ChangesAnimateByThemselvesUnlessTheTransactionDisablesActions) {
    auto layer = Layer::layer();
    Transaction::begin();
    Transaction::setDisableActions(true);
    layer->setFrame({0, 0, 20, 40});
    Transaction::commit();
    EXPECT_FALSE(layer->hasRunningAnimations()) << "placed at once";
    EXPECT_EQ(layer->frame(), gfx::Rect(0, 0, 20, 40));
    // The position is the centre of the frame, not its corner: half of 20 by 40 is (10, 20).
    EXPECT_EQ(layer->position(), gfx::Point(10, 20));

    // Each property: changed outside a transaction it moves over 0.25 s; inside a disabled one at once.
    struct Case {
        // "change" sets the layer's own value, and "atNew" asks whether the value shown on screen
        // has caught up with it. Each change runs twice, so opacity and transform toggle and
        // position steps on by 50, which gives the second run a new value as well.
        const char* name;
        std::function<void()> change;
        std::function<bool()> atNew;
    } cases[] = {
        {"opacity", [&] { layer->setOpacity(layer->opacity() == 1 ? 0 : 1); },
         [&] { return layer->presentationOpacity() == layer->opacity(); }},
        {"position",
         [&] {
             layer->setPosition({layer->position().x + 50, 20});
         },
         [&] { return layer->presentationPosition() == layer->position(); }},
        {"transform",
         [&] {
             layer->setTransform(
                 rotationTransform(layer->transform() == gfx::Transform3D{} ? 1 : 0, 0, 0, 1));
         },
         [&] { return layer->presentationTransform() == layer->transform(); }},
        {"background", [&] { layer->setBackgroundColor(gfx::Color::rgba(0.1, 0.2, 0.3, 1)); },
         [&] { return layer->presentationBackgroundColor() == layer->backgroundColor(); }},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_FALSE(c.atNew()) << c.name << " animates";
        // 0.2 s is short of the default 0.25 s, and the further 0.06 s makes 0.26 s, just past it.
        clock.advance(0.2);
        EXPECT_FALSE(c.atNew()) << c.name << " still on its way";
        clock.advance(0.06);
        EXPECT_TRUE(c.atNew()) << c.name << " arrives in 0.25 s";
        EXPECT_FALSE(layer->hasRunningAnimations());

        // Begin and commit must pair up: the disabled state lasts only as long as the transaction
        // that set it, and the next case relies on animations being on again.
        Transaction::begin();
        Transaction::setDisableActions(true);
        c.change();
        Transaction::commit();
        EXPECT_TRUE(c.atNew()) << c.name << " with actions disabled";
    }

    // A transaction's duration; nesting keeps the outer one's settings.
    Transaction::begin();
    Transaction::setAnimationDuration(1);
    // The inner transaction sets no duration of its own, so the change made in it takes the outer
    // one's full second.
    Transaction::begin();
    layer->setOpacity(0.5);
    Transaction::commit();
    Transaction::commit();
    clock.advance(0.5);
    // Opacity was toggled twice above and is back at 1, so half-way through the second it must lie
    // strictly between 1 and 0.5.
    EXPECT_GT(layer->presentationOpacity(), 0.5);
    EXPECT_LT(layer->presentationOpacity(), 1);
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(layer->presentationOpacity(), 0.5);
    // With the outermost commit the settings fall back to their defaults and do not leak into
    // later changes.
    EXPECT_EQ(Transaction::animationDuration(), Transaction::kDefaultDuration);
    EXPECT_FALSE(Transaction::disableActions());
}

TEST_F(LayerTest, SublayersDrawOverTheViewsContentUnderItsSubviewsAndTurnAboutTheirCentre) {
    auto window = uitest::makeWindow();
    auto host = make<View>(gfx::Rect(0, 100, 100, 100));
    host->setBackgroundColor(gfx::Color::whiteColor());
    window->addSubview(host);
    auto red = Layer::layer();
    auto blue = Layer::layer();
    // With actions disabled the layers stand at their final frames and colours at once; otherwise
    // the first pixels would be read in mid-animation, as the clock does not move in this test.
    Transaction::begin();
    Transaction::setDisableActions(true);
    red->setFrame({0, 0, 60, 20});
    red->setBackgroundColor(gfx::Color::rgba(1, 0, 0, 1));
    // This frame is in the red layer's space. Red starts at the host's corner and the host at y
    // 100, so blue covers x 10 to 20 and y 130 to 140 on screen.
    blue->setFrame({10, 30, 10, 10});
    blue->setBackgroundColor(gfx::Color::rgba(0, 0, 1, 1));
    Transaction::commit();
    host->layer().addSublayer(red);
    red->addSublayer(blue);  // the blue square lies outside the red bar: sublayers are not clipped
    auto cover = make<View>(gfx::Rect(50, 0, 50, 50));
    cover->setBackgroundColor(gfx::Color::rgba(0, 1, 0, 1));
    host->addSubview(cover);
    EXPECT_EQ(red->owningView(), host.get());
    EXPECT_EQ(blue->owningView(), host.get());

    // Renders the whole window afresh for every reading, so each call sees the layers as they are
    // at that moment.
    auto pixel = [&](double x, double y) {
        gfx::Surface surface(320, 480, 1);
        window->renderScreen(surface.canvas());
        return surface.colorAtPoint(x, y);
    };
    EXPECT_EQ(pixel(5, 110), gfx::Color::rgba(1, 0, 0, 1));
    // The point lies both in the red bar (x up to 60) and in the cover (x from 50), so its colour
    // shows which is drawn last.
    EXPECT_EQ(pixel(55, 105), gfx::Color::rgba(0, 1, 0, 1)) << "the subview lies over the sublayer";
    EXPECT_EQ(pixel(15, 135), gfx::Color::rgba(0, 0, 1, 1)) << "a sublayer of the sublayer, in its space";
    Transaction::begin();
    Transaction::setDisableActions(true);
    // A quarter turn about the centre (30, 10) makes the 60 by 20 bar 20 wide and 60 high: x 20 to
    // 40, y -20 to 40 in the host, or 80 to 140 on screen. So (30, 130) becomes red and (5, 110),
    // red before, shows the host's white again.
    red->setTransform(rotationTransform(std::numbers::pi / 2, 0, 0, 1));
    Transaction::commit();
    EXPECT_EQ(pixel(30, 130), gfx::Color::rgba(1, 0, 0, 1)) << "turned upright about its centre (30, 10)";
    EXPECT_EQ(pixel(5, 110), gfx::Color::whiteColor());
    red->setHidden(true);
    EXPECT_EQ(pixel(30, 130), gfx::Color::whiteColor());
    red->removeFromSuperlayer();
    // Removal undoes both directions of the tie: the parent's list and the child's pointer to its
    // parent.
    EXPECT_TRUE(host->layer().sublayers().empty());
    EXPECT_EQ(red->superlayer(), nullptr);
}

TEST_F(LayerTest, AFlipShowsTheOldContentTurningAwayThenTheNewTurningIn) {
    auto window = uitest::makeWindow();
    auto view = make<ImageView>(gfx::Rect(0, 0, 100, 100));
    auto red = gfx::Surface(10, 10, 1);
    red.clear(gfx::Color::rgba(1, 0, 0, 1));
    auto blue = gfx::Surface(10, 10, 1);
    blue.clear(gfx::Color::rgba(0, 0, 1, 1));
    view->setImage(red.snapshot());
    window->addSubview(view);
    auto pixel = [&](double x, double y) {
        gfx::Surface surface(320, 480, 1);
        window->renderScreen(surface.canvas());
        return surface.colorAtPoint(x, y);
    };
    std::vector<bool> done;
    // The block switches the image from red to blue, and the one-second flip hides the switch: the
    // old content is shown for the first half and the new for the second.
    View::transitionWithViewDurationOptionsAnimationsCompletion(
        view, 1.0, ViewTransition::FlipFromRight, [&] { view->setImage(blue.snapshot()); },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(view->image()->size(), gfx::Size(10, 10));
    clock.advance(0.3);
    // This element is 1 while the view faces the screen and shrinks as it turns towards its edge,
    // so a value between the bounds means it is under way.
    double m = view->presentationTransform().m[0][0];
    EXPECT_GT(m, 0.05);
    EXPECT_LT(m, 0.999);
    EXPECT_EQ(pixel(50, 50), gfx::Color::rgba(1, 0, 0, 1)) << "the old picture turns away";
    // Now at 0.7 s, past the half-way point where the two contents change places.
    clock.advance(0.4);
    EXPECT_EQ(pixel(50, 50), gfx::Color::rgba(0, 0, 1, 1)) << "the new one turns in";
    EXPECT_LT(view->presentationTransform().m[0][0], 0.999);
    EXPECT_EQ(view->subviews().size(), 0u) << "the picture of the old content is gone";
    // The total is 1.01 s, just past the duration: the transform is back to identity and the
    // completion has run exactly once, with true.
    clock.advance(0.31);
    EXPECT_EQ(view->presentationTransform(), gfx::Transform3D{});
    EXPECT_EQ(done, std::vector<bool>{true});
}

}  // namespace
