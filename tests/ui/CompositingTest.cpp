// Drawing the view tree skips what cannot show and groups only what needs it, without changing a pixel:
// a subview wholly covered by an opaque sibling above it is not drawn, and a view with alpha below 1
// is drawn through a transparency group only when its parts could show through one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageView.h"

using namespace ui;

namespace {

// Counts the times it draws its own content, and draws a cross that hangs out of its bounds unless
// it clips.
class MarkingView : public View {
public:
    using View::View;
    int draws = 0;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& r) override {
        ++draws;
        canvas.drawLine({r.minX() - 6, r.minY() - 6}, {r.maxX() + 6, r.maxY() + 6},
                        gfx::Color::rgba(0, 0.6, 0), 3);
        canvas.fillRect(r.insetBy(r.width() / 4, r.height() / 4), gfx::Color::rgba(0.9, 0.2, 0.1, 0.7));
    }
};

// The largest difference of any channel of any pixel, on 0-255.
int largestDifference(const gfx::Surface& a, const gfx::Surface& b) {
    cairo_surface_flush(a.cairoSurface());
    cairo_surface_flush(b.cairoSurface());
    const unsigned char* pa = cairo_image_surface_get_data(a.cairoSurface());
    const unsigned char* pb = cairo_image_surface_get_data(b.cairoSurface());
    const int stride = cairo_image_surface_get_stride(a.cairoSurface());
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth() * 4; ++x)
            worst = std::max(worst, std::abs(int(pa[y * stride + x]) - int(pb[y * stride + x])));
    return worst;
}

std::shared_ptr<gfx::Image> checkerImage() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 0.8, 0, 0.6);
    for (int i = 0; i < 16; i += 4) {
        cairo_rectangle(cr, i, 0, 2, 16);
        cairo_rectangle(cr, 0, i, 16, 2);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = gfx::Image::imageWithSurface(s, 1);
    cairo_surface_destroy(s);
    return image;
}

class CompositingTest : public ::testing::Test {
protected:
    fnd::ManualClockScope clock;
    std::shared_ptr<Window> window = uitest::makeWindow();

    void SetUp() override { window->setBackgroundColor(gfx::Color::white(0.5)); }
    // Draws the window into a fresh surface at the host's scale.
    std::unique_ptr<gfx::Surface> draw() {
        auto surface = std::make_unique<gfx::Surface>(320, 480, 2);
        surface->clear(gfx::Color::blackColor());
        window->renderScreen(surface->canvas());
        return surface;
    }
};

TEST_F(CompositingTest, AViewUnderAnOpaqueSiblingIsDrawnOnlyWhereItCouldShow) {
    struct Case {
        const char* what;
        gfx::Rect below;
        bool clips;
        gfx::Rect cover;
        std::function<void(View&)> styleCover;  // after the opaque white background
        bool drawn;
    };
    auto none = [](View&) {};
    // Makes the cover see-through and puts an opaque view at `frame` (in the cover) inside it.
    auto inSeeThrough = [](gfx::Rect frame) {
        return [frame](View& v) {
            v.setBackgroundColor(gfx::Color::clear());
            auto inner = make<View>(gfx::Rect(0, 0, 320, 480));
            auto opaque = make<View>(frame);
            opaque->setBackgroundColor(gfx::Color::whiteColor());
            inner->addSubview(opaque);
            v.addSubview(inner);
        };
    };
    const std::vector<Case> cases = {
        {"the whole screen covered", {40, 40, 100, 100}, false, {0, 0, 320, 480}, none, false},
        {"the visible part covered, the rest off the screen",
         {-50, -70, 420, 620},
         false,
         {0, 0, 320, 480},
         none,
         false},
        {"a clipping view inside the cover", {40, 40, 100, 100}, true, {30, 30, 200, 200}, none, false},
        {"a clipping view on the cover's whole-pixel edge",
         {30, 30, 100, 100},
         true,
         {30, 30, 100, 100},
         none,
         false},
        {"a view that does not clip may draw outside its frame",
         {40, 40, 100, 100},
         false,
         {30, 30, 200, 200},
         none,
         true},
        {"partly covered", {40, 40, 100, 100}, true, {60, 60, 200, 200}, none, true},
        {"sharing a pixel with the cover's edge",
         {30.25, 40, 100, 100},
         true,
         {30.25, 30, 200, 200},
         none,
         true},
        {"a cover with alpha",
         {40, 40, 100, 100},
         true,
         {0, 0, 320, 480},
         [](View& v) { v.setAlpha(0.99); },
         true},
        {"a cover with a see-through background",
         {40, 40, 100, 100},
         true,
         {0, 0, 320, 480},
         [](View& v) { v.setBackgroundColor(gfx::Color::white(1, 0.9)); },
         true},
        {"a cover with rounded corners",
         {40, 40, 100, 100},
         false,
         {0, 0, 320, 480},
         [](View& v) { v.layer().setCornerRadius(8); },
         true},
        {"a turned cover",
         {100, 200, 50, 50},
         true,
         {0, 0, 320, 480},
         [](View& v) { v.setTransform(gfx::AffineTransform::rotation(0.2)); },
         true},
        {"a hidden cover",
         {40, 40, 100, 100},
         true,
         {0, 0, 320, 480},
         [](View& v) { v.setHidden(true); },
         true},
        {"a moved cover still covers",
         {40, 40, 100, 100},
         true,
         {0, 0, 320, 480},
         [](View& v) { v.setTransform(gfx::AffineTransform::translation(10, 10)); },
         false},
        {"the whole screen covered by an opaque view inside a see-through one",
         {40, 40, 100, 100},
         false,
         {0, 0, 320, 480},
         inSeeThrough({0, 0, 320, 480}),
         false},
        {"an opaque view inside a see-through one that does not cover the screen",
         {40, 40, 100, 100},
         false,
         {0, 0, 320, 480},
         inSeeThrough({0, 20, 320, 460}),
         true},
        {"an opaque view inside a see-through one with alpha",
         {40, 40, 100, 100},
         false,
         {0, 0, 320, 480},
         [inner = inSeeThrough({0, 0, 320, 480})](View& v) {
             inner(v);
             v.setAlpha(0.5);
         },
         true},
        {"an opaque view inside a see-through one that clips it",
         {40, 40, 100, 100},
         false,
         {0, 20, 320, 460},
         [inner = inSeeThrough({0, -20, 320, 480})](View& v) {
             inner(v);
             v.setClipsToBounds(true);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto below = make<MarkingView>(c.below);
        below->setBackgroundColor(gfx::Color::rgba(0.2, 0.4, 0.9));
        below->setClipsToBounds(c.clips);
        auto child = make<MarkingView>(gfx::Rect(10, 10, 30, 30));
        below->addSubview(child);
        auto cover = make<View>(c.cover);
        cover->setBackgroundColor(gfx::Color::whiteColor());
        c.styleCover(*cover);
        window->addSubview(below);
        window->addSubview(cover);

        auto shown = draw();
        EXPECT_EQ(below->draws, c.drawn ? 1 : 0);
        EXPECT_EQ(child->draws, c.drawn ? 1 : 0) << "the subtree goes with it";
        // A view that is not opaque covers nothing; the screen must look the same.
        std::function<void(View&)> seeThrough = [&](View& v) {
            v.setOpaque(false);
            for (auto& sub : v.subviews()) seeThrough(*sub);
        };
        seeThrough(*cover);
        auto reference = draw();
        EXPECT_EQ(largestDifference(*shown, *reference), 0);
        below->removeFromSuperview();
        cover->removeFromSuperview();
    }
}

// An image view hides what lies below it when its image is opaque, fills its bounds and lands on whole
// device pixels (its edge pixels are whole only then).
TEST_F(CompositingTest, AnOpaqueImageCoversWhatLiesBelowItOnWholePixels) {
    auto opaque = checkerImage();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.2, 0.7, 0.3, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto translucent = gfx::Image::imageWithSurface(s, 1);
    cairo_surface_destroy(s);
    struct Case {
        const char* what;
        std::shared_ptr<gfx::Image> image;
        gfx::Rect frame;
        ContentMode mode;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"opaque, filling the screen", opaque, {0, 0, 320, 480}, ContentMode::ScaleToFill, false},
        {"opaque, on half points (whole pixels)",
         opaque,
         {-0.5, 0, 320.5, 480},
         ContentMode::ScaleToFill,
         false},
        {"opaque, off whole pixels", opaque, {-0.25, 0, 320.5, 480}, ContentMode::ScaleToFill, true},
        {"opaque, not filling its bounds", opaque, {0, 0, 320, 480}, ContentMode::Center, true},
        {"with see-through pixels", translucent, {0, 0, 320, 480}, ContentMode::ScaleToFill, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto below = make<MarkingView>(gfx::Rect(40, 40, 100, 100));
        auto cover = make<ImageView>(c.image);
        cover->setFrame(c.frame);
        cover->setContentMode(c.mode);
        window->addSubview(below);
        window->addSubview(cover);
        auto shown = draw();
        EXPECT_EQ(below->draws, c.drawn ? 1 : 0);
        cover->setOpaque(false);
        auto reference = draw();
        EXPECT_EQ(largestDifference(*shown, *reference), 0);
        below->removeFromSuperview();
        cover->removeFromSuperview();
    }
}

// With alpha below 1, a view whose drawing is one mark (an image alone, a background alone) takes the
// alpha straight; one with several parts, or with subviews, goes through a group. Either way the pixels
// are those of the view drawn opaque into a group composited with the alpha.
TEST_F(CompositingTest, AlphaUsesATransparencyGroupOnlyWhenPartsCouldShowThroughEachOther) {
    auto image = checkerImage();
    struct Case {
        const char* what;
        std::function<std::shared_ptr<View>()> make;
        int groups;
    };
    const std::vector<Case> cases = {
        {"an image alone", [&] { return make<ImageView>(image); }, 0},
        {"a scaled image alone",
         [&] {
             auto v = make<ImageView>(image);
             v->setFrame({-50, -70, 420, 620});
             return v;
         },
         0},
        {"a background alone",
         [&] {
             auto v = make<View>(gfx::Rect(0, 0, 50, 50));
             v->setBackgroundColor(gfx::Color::rgba(0.9, 0.1, 0.1));
             return v;
         },
         0},
        {"an image over a background",
         [&] {
             auto v = make<ImageView>(image);
             v->setBackgroundColor(gfx::Color::rgba(0.9, 0.1, 0.1));
             return v;
         },
         1},
        {"a view with a subview",
         [&] {
             auto v = make<View>(gfx::Rect(0, 0, 50, 50));
             v->setBackgroundColor(gfx::Color::rgba(0.9, 0.1, 0.1));
             v->addSubview(make<ImageView>(image));
             return v;
         },
         1},
        {"a view that draws", [&] { return make<MarkingView>(gfx::Rect(0, 0, 50, 50)); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = c.make();
        if (view->frame().origin == gfx::Point{0, 0}) view->setFrame({30.5, 40, 64, 48});
        window->addSubview(view);
        view->setAlpha(0.4);
        auto surface = std::make_unique<gfx::Surface>(320, 480, 2);
        surface->clear(gfx::Color::blackColor());
        window->renderScreen(surface->canvas());
        EXPECT_EQ(surface->canvas().transparencyLayersBegun(), c.groups);

        // The reference: the view drawn opaque into a group of its own, composited at the alpha.
        view->setAlpha(1);
        auto reference = std::make_unique<gfx::Surface>(320, 480, 2);
        reference->clear(gfx::Color::blackColor());
        view->removeFromSuperview();
        window->renderScreen(reference->canvas());
        reference->canvas().beginTransparencyLayer(0.4);
        view->render(reference->canvas());
        reference->canvas().endTransparencyLayer();
        EXPECT_LE(largestDifference(*surface, *reference), 1);
    }
}

}  // namespace
