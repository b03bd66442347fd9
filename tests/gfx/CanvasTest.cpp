/*
 * Draws on off-screen surfaces and reads pixels back to check images, fills, clips, layers and
 * text. Coordinates are in points, and the surfaces have two pixels to a point unless told
 * otherwise, so samples at .5 hit the second pixel of a point. Image tests compare either with
 * known colours or with a second surface drawn by a reference route. Text tests take the expected
 * positions from the same measurer that the drawing uses, so they do not depend on one font's
 * exact widths.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "gfx/Canvas.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/Image.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"
#include "tests/gfx/GfxTestSupport.h"

namespace {

using gfx::Color;
using gfx::Font;
using gfx::Image;
using gfx::Rect;
using gfx::Surface;

// The tolerance of 0.02 is about 5 steps of 255, enough for rounding and blending. Alpha is
// compared too, so a clear pixel does not pass for a black one.
void expectColor(Color got, Color want, double tolerance = 0.02) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// Ink (any non-transparent pixel) inside a rectangle of points.
bool hasInk(const Surface& s, const Rect& r) {
    // Converts points to pixels by cutting off fractions and leaves out the far edge, so touching
    // rectangles on whole pixels share none. The alpha limit of 0.1 passes over faint traces of
    // antialiasing.
    for (int y = int(r.minY() * s.scale()); y < int(r.maxY() * s.scale()); ++y)
        for (int x = int(r.minX() * s.scale()); x < int(r.maxX() * s.scale()); ++x)
            if (s.pixelAt(x, y).a > 0.1) return true;
    return false;
}

// A 12 x 12 point image at scale 2: 4-point corners red, green, blue and yellow, the rest white.
std::shared_ptr<Image> cornerImage() {
    Surface s(12, 12, 2);
    auto& c = s.canvas();
    c.fillRect({0, 0, 12, 12}, Color::whiteColor());
    c.fillRect({0, 0, 4, 4}, Color::redColor());
    c.fillRect({8, 0, 4, 4}, Color::rgba(0, 1, 0));
    c.fillRect({0, 8, 4, 4}, Color::blueColor());
    c.fillRect({8, 8, 4, 4}, Color::rgba(1, 1, 0));
    return s.snapshot();
}

TEST(CanvasTest, NineSliceKeepsCornersUnscaled) {
    auto image = cornerImage();
    // The size is in points: the 24 x 24 pixels at scale 2 count as 12 x 12.
    ASSERT_EQ(image->size(), (gfx::Size{12, 12}));
    for (auto mode : {gfx::ImageResizingMode::Stretch, gfx::ImageResizingMode::Tile}) {
        Surface s(140, 100);
        s.canvas().drawImage(image->resizableImageWithCapInsets({4, 4, 4, 4}, mode), {10, 10, 100, 60});
        // The image is drawn from 10 to 110 across and 10 to 70 down. Its 4-point caps therefore
        // end at 14 and begin again at 106, and 13.5 and 109.5 are the last pixels of the left and
        // right caps.
        expectColor(s.colorAtPoint(10, 10), Color::redColor());
        expectColor(s.colorAtPoint(13.5, 13.5), Color::redColor());
        expectColor(s.colorAtPoint(109.5, 10), Color::rgba(0, 1, 0));
        expectColor(s.colorAtPoint(106, 13.5), Color::rgba(0, 1, 0));
        expectColor(s.colorAtPoint(10, 69.5), Color::blueColor());
        expectColor(s.colorAtPoint(109.5, 69.5), Color::rgba(1, 1, 0));
        // Just past the caps the edges and middle are white: the corners did not grow.
        expectColor(s.colorAtPoint(14.5, 11), Color::whiteColor());
        expectColor(s.colorAtPoint(11, 14.5), Color::whiteColor());
        expectColor(s.colorAtPoint(60, 40), Color::whiteColor());
        // The pixels just outside the left and right edges must stay untouched.
        expectColor(s.colorAtPoint(9.5, 40), Color::clear());
        expectColor(s.colorAtPoint(110, 40), Color::clear());
    }
}

// Drawn at fractional points (the cover page's boxes and buttons), the slices of one colour meet without
// a lighter line between them: every device pixel wholly inside the rectangle is the image's colour.
TEST(CanvasTest, NineSliceAtAFractionalPlaceShowsNoSeam) {
    Surface source(12, 12, 2);
    // With a single colour throughout, a pixel that differs can come only from the joins between
    // slices.
    source.canvas().fillRect({0, 0, 12, 12}, Color::redColor());
    const auto solid = source.snapshot();
    const struct {
        double x, y, w, h;
    } places[] = {{10.25, 10.25, 100.3, 30.7}, {10.75, 5.5, 57.25, 20.25}, {3.1, 3.3, 11.0, 11.0}};
    for (auto mode : {gfx::ImageResizingMode::Stretch, gfx::ImageResizingMode::Tile}) {
        for (const auto& p : places) {
            SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.w));
            Surface s(140, 60);
            // Where two slices fail to cover a pixel fully, this white shows through and adds the
            // green and blue that pure red lacks.
            s.clear(Color::whiteColor());
            s.canvas().drawImage(solid->resizableImageWithCapInsets({4, 4.5, 4, 4.5}, mode),
                                 {p.x, p.y, p.w, p.h});
            int seams = 0;
            // Rounding the start up and the end down leaves out edge pixels that are only partly
            // covered. For x 10.25 and width 100.3 the edges lie at pixels 20.5 and 221.1, so
            // columns 21 to 220 are checked.
            for (int py = int(std::ceil(p.y * 2)); py < int(std::floor((p.y + p.h) * 2)); ++py)
                for (int px = int(std::ceil(p.x * 2)); px < int(std::floor((p.x + p.w) * 2)); ++px) {
                    const Color c = s.pixelAt(px, py);
                    if (c.g > 0.02 || c.b > 0.02) ++seams;
                }
            EXPECT_EQ(seams, 0);
        }
    }
}

TEST(CanvasTest, PlainImageScalesToTheRect) {
    auto image = cornerImage();
    Surface s(48, 48);
    s.canvas().drawImage(image, {0, 0, 48, 48});
    // The red corner reaches 4 x 4 = 16 points. Sampling at 14 and 20 keeps away from that border,
    // where scaling blends the two colours.
    expectColor(s.colorAtPoint(14, 14), Color::redColor());  // 4 points scaled 4 times
    expectColor(s.colorAtPoint(20, 5), Color::whiteColor());
}

// A plain image drawn on whole pixels is resampled once per size and copied after that; the pixels are
// those of resampling it at the draw, on whole pixels and off them, at each size asked for.
TEST(CanvasTest, APlainImageResampledOncePerSizeDrawsTheSamePixels) {
    auto image = cornerImage();
    // The first rectangle comes back third, after another size has been drawn, to check returning
    // to an earlier size. The last starts at pixel 4.5 across, so it does not lie on whole pixels.
    for (const Rect r :
         {Rect(0, 0, 48, 48), Rect(3, 5, 30, 18), Rect(0, 0, 48, 48), Rect(2.25, 1.5, 20, 20)}) {
        Surface once(60, 60), every(60, 60);
        once.canvas().drawImage(image, r);
        once.canvas().drawImage(image, r);  // the second draw uses the kept copy
        // Resampled at the draw: the same transform with no help from the image.
        cairo_t* cr = every.canvas().cairo();
        cairo_save(cr);
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_clip(cr);
        cairo_translate(cr, r.x(), r.y());
        // Scales from image pixels to points: for the 48-point rectangle, 48 / 12 / 2 makes one
        // image pixel 2 points wide.
        cairo_scale(cr, r.width() / image->size().width / image->scale(),
                    r.height() / image->size().height / image->scale());
        cairo_set_source_surface(cr, image->cairoSurface(), 0, 0);
        // Repeats the border pixels outward, so that the filter does not mix transparency into the
        // edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // Painted twice because the other surface is drawn twice. An edge pixel only partly
        // covered gains opacity with each draw, so a single paint would not match there.
        cairo_paint(cr);
        cairo_paint(cr);
        cairo_restore(cr);
        // 60 points at scale 2 make 120 pixels; every third one in both directions is compared.
        for (int y = 0; y < 120; y += 3)
            for (int x = 0; x < 120; x += 3) {
                SCOPED_TRACE(testing::Message()
                             << r.x() << "," << r.y() << " " << r.width() << " at " << x << "," << y);
                expectColor(once.pixelAt(x, y), every.pixelAt(x, y), 0.02);
            }
    }
}

// A picture decoded when drawn that slides between pixels (a screen moving in) is drawn from its scaled
// copy shifted by the fraction, looking as it does resampled there, and is not decoded whole for it.
TEST(CanvasTest, APictureMovingBetweenPixelsIsDrawnFromItsCopyWithoutDecodingIt) {
    Surface picture(60, 80, 2);
    // A gradient changes colour from place to place, so a copy drawn at the wrong offset would
    // show up as a colour difference.
    picture.canvas().fillLinearGradient({0, 0, 60, 80}, Color::rgb255(0xF1, 0xE9, 0xD2),
                                        Color::rgb255(0x40, 0x60, 0x90));
    const std::string bytes = picture.pngData();
    // Both images come from the same bytes; the reference is loaded the ordinary way and supplies
    // the expected pixels.
    auto moving = Image::imageWithDataDecodedWhenDrawn(bytes, 2);
    auto reference = Image::imageWithData(bytes, 2);
    ASSERT_TRUE(moving && reference);
    // The three sizes are equal, so one scaled copy can serve them. The first lies on whole
    // pixels; the second is offset by half a pixel both ways (20.5 and 7.5), and the third begins
    // left of the surface and is offset by half a pixel downwards.
    for (const Rect r : {Rect(0, 0, 50, 70), Rect(10.25, 3.75, 50, 70), Rect(-7.5, 0.25, 50, 70)}) {
        SCOPED_TRACE(testing::Message() << r.x() << "," << r.y());
        Surface drawn(70, 80, 2), exact(70, 80, 2);
        drawn.canvas().drawImage(moving.get(), r);
        exact.canvas().drawImage(reference.get(), r);
        // Checked after each draw, so a whole decode caused by any of the three positions is
        // caught.
        EXPECT_FALSE(moving->isDecoded());
        EXPECT_TRUE(moving->hasScaledCopy());
        // The steps of 7 miss the half-covered edge pixels, such as row 7 and column 20 of the
        // second rectangle, and so compare pixels that are fully inside or outside.
        for (int y = 4; y < 150; y += 7)
            for (int x = 0; x < 140; x += 7) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                expectColor(drawn.pixelAt(x, y), exact.pixelAt(x, y), 0.02);
            }
    }
}

// A full-screen background picture of the tall screen (320 x 568 at scale 2, read from a file as the
// reading screen's is) drawn into a shorter page inside a transparency layer keeps its colour.
TEST(CanvasTest, TheReadingBackgroundKeepsItsColourWhenResampledOnce) {
    // The process id keeps test runs going on at the same time from sharing a file. The "@2x" in
    // the name is what gives the loaded image its scale of 2, asserted below.
    const auto file = std::filesystem::temp_directory_path() /
                      ("folia-canvas-background-" + std::to_string(::getpid()) + "@2x.png");
    {
        Surface picture(320, 568, 2);
        picture.canvas().fillRect({0, 0, 320, 568}, Color::rgb255(0xF1, 0xE9, 0xD2));
        ASSERT_TRUE(picture.writePNG(file.string()));
    }
    auto image = Image::imageWithContentsOfFile(file.string());
    // Removed before the assertions, so a failed load leaves nothing behind. The draws below
    // therefore cannot go back to the file.
    std::filesystem::remove(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->scale(), 2);
    // The second pass draws the same image at the same size again, so a kept copy must give the
    // right colour as well as the first draw.
    for (int pass = 0; pass < 2; ++pass) {
        Surface s(320, 500, 2);
        // Black behind the layer makes lost opacity visible as a darker colour.
        s.canvas().fillRect({0, 0, 320, 500}, Color::blackColor());
        s.canvas().translate(0, 20);
        s.canvas().beginTransparencyLayer(1);
        s.canvas().clipToRect({0, 0, 320, 480});
        // Squeezes the height from 568 to 480 points, so the picture really is resampled and not
        // copied.
        s.canvas().drawImage(image, {0, 0, 320, 480});
        s.canvas().endTransparencyLayer();
        expectColor(s.colorAtPoint(160, 240), Color::rgb255(0xF1, 0xE9, 0xD2));
        // A point near the left edge and low on the page: 470 less the shift of 20 is 450 of 480.
        expectColor(s.colorAtPoint(2, 470), Color::rgb255(0xF1, 0xE9, 0xD2));
    }
}

TEST(CanvasTest, NullAndMissingImagesDrawNothing) {
    gfxtest::TempResources res;
    Surface s(20, 20);
    s.canvas().drawImage(Image::named("absent.png"), {0, 0, 20, 20});
    s.canvas().drawImage(nullptr, {0, 0, 20, 20});
    s.canvas().drawImageAtPoint(nullptr, {0, 0});
    EXPECT_FALSE(hasInk(s, {0, 0, 20, 20}));
}

TEST(CanvasTest, FillsClipsAndTransformsInPoints) {
    Surface s(100, 100);
    auto& c = s.canvas();
    EXPECT_EQ(s.pixelWidth(), 200);
    c.save();
    c.translate(10, 20);
    c.scaleBy(2, 2);
    auto t = c.currentTransform();
    // Scaling applies first and the shift after it: 5 x 2 + 10 = 20 across and 5 x 2 + 20 = 30
    // down.
    EXPECT_EQ(t.apply({5, 5}), (gfx::Point{20, 30}));
    // The clip is given in the scaled units, so it covers 10 to 30 across and 20 to 40 down on the
    // surface. The fill is far larger, which leaves the clip alone to decide what is painted.
    c.clipToRect({0, 0, 10, 10});
    c.fillRect({-50, -50, 200, 200}, Color::redColor());
    // Brings back both the transform and the clip as they were at save().
    c.restore();
    EXPECT_TRUE(c.currentTransform().isIdentity());
    expectColor(s.colorAtPoint(10, 20), Color::redColor());
    expectColor(s.colorAtPoint(29.5, 39.5), Color::redColor());
    expectColor(s.colorAtPoint(30, 40), Color::clear());
    expectColor(s.colorAtPoint(9.5, 25), Color::clear());
}

TEST(CanvasTest, RoundedCornersLeaveTheCornerPixelEmpty) {
    Surface s(40, 40);
    s.canvas().fillRoundedRect({0, 0, 40, 40}, 10, Color::blueColor());
    expectColor(s.colorAtPoint(0, 0), Color::clear());
    // The middle of the top edge lies on the straight part between the two arcs, so it is filled
    // right up to the border.
    expectColor(s.colorAtPoint(20, 0.5), Color::blueColor());
    // A radius of 0 gives a square outline, which paints the corner pixel that the rounded fill
    // left empty.
    s.canvas().strokeRoundedRect({0, 0, 40, 40}, 0, Color::redColor(), 2);
    expectColor(s.colorAtPoint(0, 0), Color::redColor());
    expectColor(s.colorAtPoint(20, 20), Color::blueColor());
}

TEST(CanvasTest, TransparencyLayerCompositesOverlapsOnce) {
    Surface s(40, 20);
    auto& c = s.canvas();
    // The rectangles overlap from 10 to 30. Inside the layer both are painted at full strength,
    // and the finished layer is then faded once, so the overlap at 20 has the same 0.5 as the
    // single part at 5.
    c.beginTransparencyLayer(0.5);
    c.fillRect({0, 0, 30, 20}, Color::redColor());
    c.fillRect({10, 0, 30, 20}, Color::redColor());
    c.endTransparencyLayer();
    EXPECT_NEAR(s.colorAtPoint(5, 5).a, 0.5, 0.01);
    EXPECT_NEAR(s.colorAtPoint(20, 5).a, 0.5, 0.01);
    // Plain alpha multiplies each draw, so an overlap is darker.
    Surface t(40, 20);
    t.canvas().setAlpha(0.5);
    t.canvas().fillRect({0, 0, 30, 20}, Color::redColor());
    t.canvas().fillRect({10, 0, 30, 20}, Color::redColor());
    // The second draw covers half of what the first left open: 0.5 + 0.5 x 0.5 = 0.75.
    EXPECT_NEAR(t.colorAtPoint(20, 5).a, 0.75, 0.01);
}

class CanvasTextTest : public ::testing::Test {
protected:
    // Makes the Pango measurer the shared one while a test object lives, so the widths asked for
    // in the tests are those the canvas draws with.
    gfx::TextMeasurerScope scope{std::make_shared<gfx::PangoTextMeasurer>()};
    Font font = Font::systemFont(20);
};

TEST_F(CanvasTextTest, StringInWidthDrawsOnlyCharactersThatFit) {
    Surface s(200, 40);
    double em = gfx::TextMeasurer::shared().widthOfCharacter(u'国', font);
    // Room for two and a half characters: the third would end at 3 em, so it is left out whole,
    // not cut, and the returned width is 2 em.
    double drawn = s.canvas().drawStringInWidth(u"国国国国", {0, 0}, em * 2.5, font, Color::blackColor());
    EXPECT_DOUBLE_EQ(drawn, 2 * em);
    EXPECT_TRUE(hasInk(s, {0, 0, 2 * em, 40}));
    // Starts one point late to allow for antialiasing at the edge of the last glyph.
    EXPECT_FALSE(hasInk(s, {2 * em + 1, 0, 200 - 2 * em - 1, 40}));
}

TEST_F(CanvasTextTest, StringAdvanceIsTheMeasuredWidth) {
    Surface s(300, 40);
    // Mixes Chinese and Latin text, so the advance has to add up characters of different widths.
    std::u16string text = u"第一章 Chapter 1";
    double advance = s.canvas().drawString(text, {5, 5}, font, Color::blackColor());
    EXPECT_DOUBLE_EQ(advance, gfx::TextMeasurer::shared().widthOfText(text, font));
    EXPECT_TRUE(hasInk(s, {5, 5, advance, 30}));
    // Starts 2 points after the text, at 7 + advance, and runs to the right edge at 300.
    EXPECT_FALSE(hasInk(s, {5 + advance + 2, 0, 300 - advance - 7, 40}));
}

TEST_F(CanvasTextTest, TextInRectBreaksWhereTheMeasurerBreaks) {
    auto& m = gfx::TextMeasurer::shared();
    double em = m.widthOfCharacter(u'国', font), lh = m.lineHeight(font);
    Surface s(200, 200);
    // At 3.5 em wide a line holds three characters, so the five break into three and two, making
    // two lines.
    Rect r(0, 0, em * 3.5, 200);
    gfx::Size used = s.canvas().drawTextInRect(u"国国国国国", r, font, Color::blackColor());
    EXPECT_EQ(used, m.sizeOfText(u"国国国国国", font, r.size, gfx::LineBreakMode::WordWrap));
    EXPECT_DOUBLE_EQ(used.height, 2 * lh);
    EXPECT_TRUE(hasInk(s, {0, lh, 2 * em, lh}));  // line 2 holds two characters
    EXPECT_FALSE(hasInk(s, {2 * em + 1, lh, em * 2, lh}));
    // No line may reach a fourth character, which would begin at 3 em.
    EXPECT_FALSE(hasInk(s, {3 * em + 1, 0, 200 - 3 * em - 1, 200}));
    EXPECT_FALSE(hasInk(s, {0, 2 * lh + 2, 200, 200 - 2 * lh - 2}));
}

TEST_F(CanvasTextTest, AlignmentPlacesTheLine) {
    auto& m = gfx::TextMeasurer::shared();
    double em = m.widthOfCharacter(u'国', font);
    Surface right(200, 40);
    right.canvas().drawTextInRect(u"国", {0, 0, 200, 40}, font, Color::blackColor(),
                                  gfx::TextAlignment::Right);
    // The line must begin at 200 - em, so everything to the left of it stays empty, less one point
    // for soft edges.
    EXPECT_FALSE(hasInk(right, {0, 0, 200 - em - 1, 40}));
    EXPECT_TRUE(hasInk(right, {200 - em, 0, em, 40}));
    Surface centre(200, 40);
    centre.canvas().drawTextInRect(u"国", {0, 0, 200, 40}, font, Color::blackColor(),
                                   gfx::TextAlignment::Center);
    // Half the character lies on each side of the middle at 100, so the ink begins no earlier than
    // 100 - em / 2.
    EXPECT_FALSE(hasInk(centre, {0, 0, 100 - em / 2 - 1, 40}));
    EXPECT_TRUE(hasInk(centre, {100 - em / 2, 0, em, 40}));
}

TEST_F(CanvasTextTest, AttributedRunsTakeTheirColours) {
    Surface s(200, 40);
    gfx::AttributedText t;
    t.text = u"国国";
    t.font = font;
    t.color = Color::blackColor();
    // Covers just the second character; the first falls back to the text's own black.
    t.runs.push_back({1, 1, font, Color::redColor()});
    s.canvas().drawAttributedRuns(t, {0, 0, 200, 40});
    double em = gfx::TextMeasurer::shared().widthOfCharacter(u'国', font);
    bool red = false, blackInFirst = false, redInFirst = false;
    for (int y = 0; y < 80; ++y) {
        // Two characters of em points are 4 em pixels wide at scale 2, so they meet at pixel 2 em.
        for (int x = 0; x < int(em * 4); ++x) {
            Color c = s.pixelAt(x, y);
            // Edge pixels with partial alpha are skipped, since their colour is less reliable than
            // that of solid ink.
            if (c.a < 0.9) continue;
            bool isRed = c.r > 0.8 && c.g < 0.2;
            // The 2 pixels on each side of the border between the characters are ignored. The
            // conditional picks which of the two flags is set.
            if (x < int(em * 2) - 2) (isRed ? redInFirst : blackInFirst) = true;
            if (x > int(em * 2) + 2 && isRed) red = true;
        }
    }
    EXPECT_TRUE(blackInFirst);
    EXPECT_FALSE(redInFirst);
    EXPECT_TRUE(red);
}

// The mean x of the ink in a band of rows (points), or -1 without ink.
double inkCentre(const Surface& s, double top, double bottom) {
    double sum = 0;
    int n = 0;
    for (int y = int(top * s.scale()); y < int(bottom * s.scale()); ++y)
        for (int x = 0; x < s.pixelWidth(); ++x)
            if (s.pixelAt(x, y).a > 0.5) sum += x, ++n;
    // Turns the mean pixel column back into points. Without ink it gives -1, which the ASSERT_GT
    // checks in the slant test turn into a failure.
    return n ? sum / n / s.scale() : -1;
}

TEST(CanvasTest, TheItalicFaceSlantsUprightStrokesToTheRight) {
    struct Case {
        const char* text;
        Font font;
        bool slanted;
    };
    const Case cases[] = {
        {"l", Font::systemFont(40), false},
        {"l", Font::italicSystemFont(40), true},
        {"丨", Font::italicSystemFont(40), true},
        {"l", Font::boldSystemFont(40).fontWithTraits(true, true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.slanted ? " slanted" : " upright"));
        Surface s(60, 60);
        s.canvas().drawString(std::string_view(c.text), {20, 5}, c.font, Color::blackColor());
        // The bands are centred 25 points apart, at 15 and 40. An upright stroke has the same mean
        // in both, while one leaning right lies further right at the top; a difference of 2 points
        // means a slope of at least 2 in 25.
        double top = inkCentre(s, 10, 20), bottom = inkCentre(s, 35, 45);
        ASSERT_GT(top, 0);
        ASSERT_GT(bottom, 0);
        if (c.slanted) {
            EXPECT_GT(top - bottom, 2);
        } else {
            EXPECT_NEAR(top, bottom, 0.5);
        }
    }
    EXPECT_TRUE(Font::italicSystemFont(12).isItalic());
    EXPECT_FALSE(Font::italicSystemFont(12).isBold());
    EXPECT_TRUE(Font::italicSystemFont(12).fontWithSize(20).isItalic());
    // Equality takes the slant into account, so two fonts of the same size are not mixed up.
    EXPECT_FALSE(Font::italicSystemFont(12) == Font::systemFont(12));
}

TEST(SurfaceTest, WritesAPngThatReadsBack) {
    gfxtest::TempResources res;
    Surface s(10, 5);
    s.canvas().fillRect({0, 0, 10, 5}, Color::rgb255(31, 30, 30));
    // The 10 x 5 point surface is written as 20 x 10 pixels. The "@2x" in the name makes the
    // reader divide by 2 again, which gives back the original size.
    std::string path = res.dir() + "/shot@2x.png";
    ASSERT_TRUE(s.writePNG(path));
    auto image = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{10, 5}));
    // Bytes in memory have no file name to carry the scale, so it is passed in.
    EXPECT_EQ(Image::imageWithData(s.pngData(), 2)->size(), image->size());
}

}  // namespace
