// Pictures loaded from URLs into image views and buttons, against a fixture server on the manual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Paths.h"
#include "gfx/Surface.h"
#include "host/Headless.h"
#include "net/ImageLoader.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"
#include "tests/util/WidgetTestSupport.h"
#include "ui/Window.h"
#include "util/NSURL+isWebURL.h"
#include "util/UIImage+scaleToSize.h"
#include "util/UrlImageButton.h"
#include "util/UrlImageView.h"

using folia::test::advanceFor;
using folia::test::FixtureReply;
using folia::test::FixtureServer;
using widgettest::pngBytes;

namespace {

// Each picture the server sends has its own width, 40, 20 or 50, so a test can tell from the width
// alone which one a view shows. The views are given a bare pointer to loader_; window_ and view_
// are declared after it and so are destroyed before it.
class UrlImageViewTest : public ::testing::Test {
protected:
    UrlImageViewTest() {
        server_.setReply("/cover/a.png", {.body = pngBytes(40, 60), .contentType = "image/png"});
        server_.setReply("/cover/b.png", {.body = pngBytes(20, 30), .contentType = "image/png"});
        // The delay keeps this load in flight long enough to look at the placeholder, replace the
        // load or release the view.
        server_.setReply("/cover/slow.png",
                         {.body = pngBytes(50, 50), .contentType = "image/png", .delay = 0.3});
        // The path looks like a picture but the body is HTML: the request is answered, and it is
        // the content that cannot be shown.
        server_.setReply("/cover/text.png", {.body = "<html>no picture</html>", .contentType = "text/html"});
        window_->addSubview(view_);
    }

    std::shared_ptr<UrlImageView> makeView(const gfx::Rect& frame) {
        auto view = ui::make<UrlImageView>(frame);
        view->setImageLoader(&loader_);
        return view;
    }
    // A frame of the screen, as the window draws one: what it shows has been seen.
    void drawFrame() {
        gfx::Surface surface(320, 480, 2);
        window_->renderScreen(surface.canvas());
    }
    // Runs the manual clock until the picture of that width is in place, and gives false if that
    // takes more than 5 s. Reading the size does not decode the picture, which the decoding test
    // below relies on.
    bool waitForImageWidth(UrlImageView& view, double width) {
        return driver_.advanceUntil([&] { return view.image() && view.image()->size().width == width; }, 5);
    }

    folia::test::TempHome home_;
    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    FixtureServer server_;
    net::ImageLoader loader_{fnd::Paths::caches() / "TestImages"};
    std::shared_ptr<ui::Window> window_ = widgettest::makeWindow();
    std::shared_ptr<UrlImageView> view_ = makeView({0, 0, 57, 70});
};

TEST_F(UrlImageViewTest, ThePlaceholderIsChosenByTheViewsSize) {
    struct Case {
        gfx::Size size;
        const char* placeholder;
    };
    // The wide placeholder needs both sides to match: 320 x 101 misses by one point of height, and
    // 100 x 320 has the sides swapped. Both fall back to the book cover.
    const Case cases[] = {{{320, 100}, "withdefault.jpg"},
                          {{57, 70}, "defaultbookback.png"},
                          {{320, 101}, "defaultbookback.png"},
                          {{100, 320}, "defaultbookback.png"}};
    for (const auto& c : cases) {
        auto view = makeView({{10, 10}, c.size});
        auto expected = gfx::Image::named(c.placeholder);
        ASSERT_TRUE(expected) << c.placeholder;
        EXPECT_EQ(view->getDefaultImage(), expected) << c.placeholder;
        // The slow reply makes sure that the placeholder is still there when the image is read on
        // the next line.
        view->setImageFromUrlWithUrl(false, server_.url("/cover/slow.png"));
        EXPECT_EQ(view->image(), expected) << "shown while loading";
    }
}

TEST_F(UrlImageViewTest, StartValues) {
    EXPECT_EQ(view_->iconIndex(), -1);
    EXPECT_FALSE(view_->isScale());
    EXPECT_FALSE(view_->animated());
    EXPECT_EQ(view_->scaleSize(), (gfx::Size{0, 0}));
}

TEST_F(UrlImageViewTest, ALoadedPictureReplacesThePlaceholderWithoutTransition) {
    view_->setImageFromUrlWithUrl(false, server_.url("/cover/a.png"));
    // The placeholder is set within the call itself, before the clock has moved.
    EXPECT_EQ(view_->image(), gfx::Image::named("defaultbookback.png"));
    ASSERT_TRUE(waitForImageWidth(*view_, 40));
    EXPECT_EQ(view_->image()->size().height, 60);
    EXPECT_FALSE(view_->hasRunningAnimations());
    EXPECT_EQ(view_->transform3D(), gfx::Transform3D{});
    EXPECT_EQ(server_.lastRequest().path, "/cover/a.png");
}

TEST_F(UrlImageViewTest, AnAnimatedLoadFlipsThePictureInOverOneSecond) {
    view_->setImageFromUrlWithUrl(true, server_.url("/cover/a.png"));
    // The placeholder must have been drawn once, or the picture would be put in place without a
    // flip.
    drawFrame();
    // image() already gives the new picture when the flip begins, although the old one is still
    // seen turning away. The times below therefore count from about this point.
    ASSERT_TRUE(waitForImageWidth(*view_, 40));
    EXPECT_TRUE(view_->hasRunningAnimations());
    driver_.advance(0.25);
    gfx::Transform3D turningAway = view_->presentationTransform();
    // m[0][0] is the horizontal scale of the turn: 1 when the view lies flat, 0 when it stands
    // edge on. The bounds shut out both ends, so the view must be caught in the middle of turning.
    EXPECT_GT(turningAway.m[0][0], 0.05);
    EXPECT_LT(turningAway.m[0][0], 0.999) << "the old picture turns away in the first half";
    // 0.25 + 0.5 = 0.75 s, the middle of the second half. The last step brings the total to 1.05
    // s, just past the end.
    driver_.advance(0.5);
    gfx::Transform3D turningIn = view_->presentationTransform();
    EXPECT_GT(turningIn.m[0][0], 0.05);
    EXPECT_LT(turningIn.m[0][0], 0.999) << "the new one turns in during the second";
    driver_.advance(0.3);
    EXPECT_FALSE(view_->hasRunningAnimations());
    EXPECT_EQ(view_->presentationTransform(), gfx::Transform3D{});
}

// A flip is made only where it can be seen: a picture for a view below the screen's edge, hidden, in
// no window, outside the clipping view above it, or whose placeholder no frame has drawn yet (under
// an opaque view, or before the first frame) is put in place at once.
TEST_F(UrlImageViewTest, AnAnimatedLoadOffTheScreenPutsThePictureInPlaceWithoutAFlip) {
    // The screen is 480 points high, so a view at y = 600 lies wholly below it.
    auto below = makeView({0, 600, 57, 70});
    window_->addSubview(below);
    auto hidden = makeView({0, 0, 57, 70});
    window_->addSubview(hidden);
    hidden->setHidden(true);
    auto nowhere = makeView({0, 0, 57, 70});
    // The clipping view shows a strip 50 points high. The view at y = 60 inside it starts below
    // the strip, while the one at y = 20 shows its upper 30 points.
    auto clip = ui::make<ui::View>(gfx::Rect(0, 100, 320, 50));
    clip->setClipsToBounds(true);
    window_->addSubview(clip);
    auto clipped = makeView({0, 60, 57, 70});
    clip->addSubview(clipped);
    auto inside = makeView({0, 20, 57, 70});
    clip->addSubview(inside);
    auto covered = makeView({100, 300, 57, 70});
    covered->setClipsToBounds(true);
    window_->addSubview(covered);
    // The white view spans (90, 290) to (190, 390) and is added later, so it lies over the whole
    // of the covered view, which ends at (157, 370).
    auto cover = ui::make<ui::View>(gfx::Rect(90, 290, 100, 100));
    cover->setBackgroundColor(gfx::Color::whiteColor());
    window_->addSubview(cover);
    // This one frame decides what counts as seen. The views added so far take part in it; the next
    // one joins the window afterwards and has not been drawn when its picture comes.
    drawFrame();
    auto unseen = makeView({200, 0, 57, 70});
    window_->addSubview(unseen);
    const auto views = {below.get(),  hidden.get(),  nowhere.get(), clipped.get(),
                        inside.get(), covered.get(), unseen.get()};
    for (auto* view : views) view->setImageFromUrlWithUrl(true, server_.url("/cover/a.png"));
    // Waits until all seven have the picture, the one without a window included, since being out
    // of sight drops the flip and not the load. The checks follow at once, while a flip of one
    // second is still running.
    ASSERT_TRUE(driver_.advanceUntil(
        [&] {
            for (auto* view : views)
                if (!view->image() || view->image()->size().width != 40) return false;
            return true;
        },
        5));
    EXPECT_FALSE(covered->hasRunningAnimations()) << "its placeholder was under an opaque view";
    EXPECT_FALSE(unseen->hasRunningAnimations()) << "no frame has drawn its placeholder";
    EXPECT_FALSE(below->hasRunningAnimations());
    EXPECT_FALSE(hidden->hasRunningAnimations());
    EXPECT_FALSE(nowhere->hasRunningAnimations());
    EXPECT_FALSE(clipped->hasRunningAnimations());
    EXPECT_TRUE(inside->hasRunningAnimations()) << "partly inside the clipping view: seen, so flipped";
}

TEST_F(UrlImageViewTest, FailedLoadsAndMissingUrlsKeepThePlaceholder) {
    auto placeholder = gfx::Image::named("defaultbookback.png");
    for (const char* path : {"/cover/missing.png", "/cover/text.png"}) {
        // The log is emptied for each path, so that a count of 1 below means this path's request
        // and not the one before.
        server_.clearRequests();
        view_->setImageFromUrlWithUrl(false, server_.url(path));
        // Both conditions are needed: before the request reaches the server the count is still 0,
        // and after it the loader may still be waiting for the answer.
        ASSERT_TRUE(driver_.advanceUntil(
            [&] { return server_.requestCount() == 1 && loader_.pendingRequests() == 0; }, 5));
        // A little more time lets a late change of the image show itself before the placeholder is
        // checked.
        advanceFor(0.05);
        EXPECT_EQ(view_->image(), placeholder) << path;
    }
    server_.clearRequests();
    // With no URL the view shows the placeholder and asks the loader for nothing.
    view_->setImageFromUrlWithUrl(false, std::nullopt);
    advanceFor(0.1);
    EXPECT_EQ(view_->image(), placeholder);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(loader_.pendingRequests(), 0u);
}

TEST_F(UrlImageViewTest, ANewUrlCancelsTheOldLoadSoALateAnswerNeverReplacesIt) {
    view_->setImageFromUrlWithUrl(false, server_.url("/cover/slow.png"));
    view_->setImageFromUrlWithUrl(false, server_.url("/cover/b.png"));
    ASSERT_TRUE(waitForImageWidth(*view_, 20));
    // 0.5 s is past the 0.3 s delay of the first reply. Had that load lived on, its picture, 50
    // wide, would by now have replaced the one 20 wide.
    advanceFor(0.5);
    EXPECT_EQ(view_->image()->size().width, 20);
    EXPECT_EQ(loader_.pendingRequests(), 0u);
}

TEST_F(UrlImageViewTest, AViewReleasedBeforeTheAnswerGetsNoLateCallback) {
    std::weak_ptr<UrlImageView> weak = view_;
    view_->setImageFromUrlWithUrl(true, server_.url("/cover/slow.png"));
    // The window holds the view as well, so it has to let go before the reset can release the last
    // reference.
    view_->removeFromSuperview();
    view_.reset();
    // The view is gone at once although its load was still running, so neither the loader nor the
    // callback keeps it alive.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(loader_.pendingRequests(), 0u) << "the release cancelled the load";
    // The clock runs past the reply's delay and then past the length of a flip, so a callback or
    // animation step still aimed at the released view would run here.
    advanceFor(0.5);
    driver_.advance(1.5);
}

TEST_F(UrlImageViewTest, SetImageWithUrlShowsNothingUntilThePictureArrives) {
    // A picture is put in first to show that the call clears it. Unlike setImageFromUrlWithUrl,
    // this call puts no placeholder in its place.
    view_->setImage(gfx::Image::named("withdefault.jpg"));
    view_->setImageWithURL(server_.url("/cover/a.png"));
    EXPECT_FALSE(view_->image());
    ASSERT_TRUE(waitForImageWidth(*view_, 40));
}

TEST_F(UrlImageViewTest, ScaleToSizeShowsAScaledCopyAndRemembersTheSize) {
    view_->setImageFromUrlWithUrl(false, server_.url("/cover/a.png"));
    ASSERT_TRUE(waitForImageWidth(*view_, 40));
    // The view's own image is replaced by the copy: from 40 x 60 down to exactly 10 x 15 pixels,
    // at scale 1.
    view_->scaleToSize({10, 15});
    EXPECT_TRUE(view_->isScale());
    EXPECT_EQ(view_->scaleSize(), (gfx::Size{10, 15}));
    ASSERT_TRUE(view_->image());
    EXPECT_EQ(view_->image()->pixelWidth(), 10);
    EXPECT_EQ(view_->image()->pixelHeight(), 15);
    EXPECT_EQ(view_->image()->scale(), 1);

    // The free function gives no picture for a null source or for a size with a zero side.
    EXPECT_FALSE(scaleToSize(nullptr, {10, 10}));
    EXPECT_FALSE(scaleToSize(view_->image(), {0, 10}));
}

// A loaded picture keeps only its bytes until its view is drawn on the screen: the one on the screen
// is decoded by the first frame, the one below the screen's edge is not.
TEST_F(UrlImageViewTest, APictureIsDecodedOnlyWhenItsViewIsDrawnOnTheScreen) {
    auto below = makeView({0, 600, 57, 70});
    window_->addSubview(below);
    view_->setImageFromUrlWithUrl(false, server_.url("/cover/a.png"));
    below->setImageFromUrlWithUrl(false, server_.url("/cover/b.png"));
    // Both pictures must have arrived before the frame is drawn; otherwise the one below would
    // count as not decoded merely because it was not there yet.
    ASSERT_TRUE(waitForImageWidth(*view_, 40));
    ASSERT_TRUE(waitForImageWidth(*below, 20));
    EXPECT_FALSE(view_->image()->isDecoded());
    EXPECT_FALSE(below->image()->isDecoded());
    gfx::Surface screen(320, 480, 2);
    window_->renderScreen(screen.canvas());
    // Drawn scaled into its view, the one on the screen keeps the copy made from its decoded pixels.
    EXPECT_TRUE(view_->image()->isDecoded() || view_->image()->hasScaledCopy());
    EXPECT_FALSE(below->image()->isDecoded());
    EXPECT_FALSE(below->image()->hasScaledCopy());
}

TEST(UrlImageViewIsWebURLTest, AcceptsTheWebSchemesIgnoringCase) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme is compared whole and without regard to case, so "httpx" does not pass for
    // "http". A scheme of the list is enough without slashes, as the data URL shows, while a bare
    // path, an empty text or an empty scheme is refused.
    const Case cases[] = {{"http://a/b.png", true},
                          {"HTTPS://a", true},
                          {"ftp://x", true},
                          {"Ftps://x", true},
                          {"data:image/png;base64,", true},
                          {"file:///tmp/a", true},
                          {"mailto:a@b", false},
                          {"javascript:alert(1)", false},
                          {"/cover/a.png", false},
                          {"", false},
                          {"://a", false},
                          {"httpx://a", false}};
    for (const auto& c : cases) EXPECT_EQ(isWebURL(c.url), c.web) << c.url;
}

// Takes over the server, loader and window of the image view tests; their test cases are not run
// again for buttons.
class UrlImageButtonTest : public UrlImageViewTest {
protected:
    std::shared_ptr<UrlImageButton> makeButton(const gfx::Rect& frame) {
        auto button = ui::make<UrlImageButton>(frame);
        button->setImageLoader(&loader_);
        return button;
    }
};

TEST_F(UrlImageButtonTest, ThePlaceholderIsChosenByHeight) {
    struct Case {
        double height;
        const char* placeholder;
    };
    // The height must match exactly and the width, 100 throughout, plays no part. A height not in
    // the list, such as 64, gives no placeholder at all.
    const Case cases[] = {{63, "96-63.png"},    {66, "100-66.png"}, {106, "160-106.png"},
                          {206, "310-206.png"}, {70, "pinpai.png"}, {64, nullptr}};
    for (const auto& c : cases) {
        auto button = makeButton({0, 0, 100, c.height});
        auto expected = c.placeholder ? gfx::Image::named(c.placeholder) : nullptr;
        if (c.placeholder) {
            // Without this check a picture missing from the resources would give null here, and a
            // button that found nothing either would pass the comparison.
            ASSERT_TRUE(expected) << c.placeholder;
        }
        EXPECT_EQ(button->getDefaultImage(), expected);
        EXPECT_EQ(button->iconIndex(), -1);
        EXPECT_FALSE(button->isScale());
    }
}

TEST_F(UrlImageButtonTest, ThePictureGoesToTheBackgroundOrTheImageAsAsked) {
    auto background = makeButton({0, 0, 96, 63});
    background->setBackgroundImageFromUrlWithUrl(false, server_.url("/cover/a.png"));
    EXPECT_EQ(background->backgroundImageForState(ui::ControlState::Normal), gfx::Image::named("96-63.png"));
    // A background load leaves the image slot empty, so a button never shows the same placeholder
    // in both places.
    EXPECT_FALSE(background->imageForState(ui::ControlState::Normal));

    auto image = makeButton({0, 0, 100, 66});
    window_->addSubview(image);  // on the screen, where the flip can be seen
    image->setImageFromUrlWithUrl(true, server_.url("/cover/b.png"));
    EXPECT_EQ(image->imageForState(ui::ControlState::Normal), gfx::Image::named("100-66.png"));

    // Both pictures are awaited together, as the two loads may end in either order.
    ASSERT_TRUE(driver_.waitFor([&] {
        auto bg = background->backgroundImageForState(ui::ControlState::Normal);
        auto im = image->imageForState(ui::ControlState::Normal);
        return bg && bg->size().width == 40 && im && im->size().width == 20;
    }));
    EXPECT_FALSE(background->backgroundImageForState(ui::ControlState::Normal)->isDecoded())
        << "decoded when the button is drawn";
    EXPECT_FALSE(background->hasRunningAnimations());
    EXPECT_TRUE(image->hasRunningAnimations());
    driver_.advance(0.6);
    EXPECT_FALSE(image->hasRunningAnimations()) << "the button flips in 0.5 s";
}

TEST_F(UrlImageButtonTest, AFailedLoadKeepsThePlaceholder) {
    auto button = makeButton({0, 0, 100, 106});
    button->setImageFromUrlWithUrl(false, server_.url("/cover/missing.png"));
    // The server is new for each test, so a count of 1 can mean only this button's request.
    ASSERT_TRUE(driver_.advanceUntil(
        [&] { return server_.requestCount() == 1 && loader_.pendingRequests() == 0; }, 5));
    advanceFor(0.05);
    EXPECT_EQ(button->imageForState(ui::ControlState::Normal), gfx::Image::named("160-106.png"));
}

}  // namespace
