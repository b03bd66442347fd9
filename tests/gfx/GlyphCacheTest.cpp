/*
 * Draws the same text twice, once through the app's glyph cache and once with the cache switched
 * off, and requires the two surfaces to match byte for byte. A case pairs a drawing function with
 * a scale and a background, and the fixture runs that function on two new surfaces. A further test
 * reads the cache's counters to follow a glyph as it is let go, rasterised again and then reused.
 * The cache and its switch are shared state, so drawings run one after another and the switch must
 * be back on before the next cached drawing.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "gfx/Canvas.h"
#include "gfx/GlyphCache.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"

namespace {

using gfx::Color;
using gfx::Font;
using gfx::Surface;

// Turns the app's glyph cache off for one scope, so that the drawing library draws the text itself.
struct LibraryDrawing {
    LibraryDrawing() { gfx::glyphs::setEnabled(false); }
    // This turns the cache on whatever its state was before, so an inner scope would end the
    // effect of an outer one.
    ~LibraryDrawing() { gfx::glyphs::setEnabled(true); }
};

// The number of bytes in which two surfaces of the same size differ.
int differingBytes(const Surface& a, const Surface& b) {
    // Cairo requires a flush before an image surface's memory is read directly, so that pending
    // drawing has reached it.
    cairo_surface_flush(a.cairoSurface());
    cairo_surface_flush(b.cairoSurface());
    const int stride = cairo_image_surface_get_stride(a.cairoSurface());
    const int rows = cairo_image_surface_get_height(a.cairoSurface());
    EXPECT_EQ(stride, cairo_image_surface_get_stride(b.cairoSurface()));
    EXPECT_EQ(rows, cairo_image_surface_get_height(b.cairoSurface()));
    const unsigned char* p = cairo_image_surface_get_data(a.cairoSurface());
    const unsigned char* q = cairo_image_surface_get_data(b.cairoSurface());
    int differ = 0;
    // The comparison adds 1 for a byte that differs and 0 otherwise. The loop runs over the first
    // surface's size, so both must have the same dimensions.
    for (int k = 0; k < stride * rows; ++k) differ += p[k] != q[k];
    return differ;
}

// On a surface left clear, a single pixel with some alpha shows that something was drawn; two
// blank surfaces would otherwise count as a match.
bool hasInk(const Surface& s) {
    for (int y = 0; y < s.pixelHeight(); ++y)
        for (int x = 0; x < s.pixelWidth(); ++x)
            if (s.pixelAt(x, y).a > 0) return true;
    return false;
}

// The function is called once for each of the two drawings, so it must do the same thing both
// times and take its canvas from the argument.
struct Case {
    const char* name;
    double scale;
    Color background;  // clear leaves the surface transparent
    std::function<void(gfx::Canvas&)> draw;
};

class GlyphCacheTest : public ::testing::Test {
protected:
    // As a member it is in place before a test's body starts and stays until the fixture is
    // destroyed.
    gfx::TextMeasurerScope scope{std::make_shared<gfx::PangoTextMeasurer>()};

    // A new surface for each call keeps clips, transforms and alpha set by one drawing out of the
    // next.
    std::unique_ptr<Surface> drawn(const Case& c) {
        auto s = std::make_unique<Surface>(260, 60, c.scale);
        if (!c.background.isClear()) s->clear(c.background);
        c.draw(s->canvas());
        return s;
    }

    // The case drawn from the cache and by the library, pixel for pixel.
    void expectSamePixels(const Case& c) {
        SCOPED_TRACE(c.name);
        auto ours = drawn(c);
        std::unique_ptr<Surface> library;
        {
            // The inner block ends the switch-off as soon as the second surface is drawn, before
            // the results are compared.
            LibraryDrawing off;
            library = drawn(c);
        }
        EXPECT_TRUE(hasInk(*ours));
        EXPECT_EQ(differingBytes(*ours, *library), 0);
    }
};

const Color kInk = Color::rgba(0.13, 0.11, 0.09);
const Color kPaper = Color::rgba(0.96, 0.94, 0.88);

TEST_F(GlyphCacheTest, DrawsTheSamePixelsAsTheLibrary) {
    // The font and strings are captured by reference in the cases below, which is sound because
    // the cases run before this function returns.
    const Font body = Font::systemFont(18);
    const std::u16string cjk = u"第一章 天下大势，分久必合，合久必分。";
    const std::u16string latin = u"The quick brown fox jumps over 1,234 lazy dogs; fi fl AV Wa.";
    // Latin, CJK and a character neither of the first two families has, in one run.
    const std::u16string mixed = u"Chapter 12 第十二章 ⑫ ½ «引号» — end";
    const Case cases[] = {
        {"CJK on paper at scale 2", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
        {"CJK on a clear surface at scale 2", 2, Color::rgba(0, 0, 0, 0),
         [&](gfx::Canvas& c) {
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
        {"Latin at scale 2", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(latin, {2, 10}, Font::systemFont(12), kInk);
         }},
        {"Latin in a face of its own", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(latin, {2, 10}, Font::fontWithNameSize("Times New Roman", 13), kInk);
         }},
        // Marks over their letters and letters that reach over each other: their edges add up.
        {"overlapping glyphs", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The escapes are combining marks, which sit on the letter before them. With alpha at
             // 0.8, a pixel under two glyphs tells whether their coverage was joined before the
             // colour was applied or the colour was painted twice.
             c.drawString(u"Cafe\u0301 n\u0303 a\u0336b\u0336 x\u0338 ffi fj AVAW Ty", {2, 4},
                          Font::fontWithNameSize("Times New Roman", 30), Color::rgba(0.1, 0.2, 0.3, 0.8));
         }},
        {"mixed fonts in a run", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(mixed, {3, 8}, body, kInk);
         }},
        {"bold CJK from the bold face", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(cjk, {4, 6}, Font::boldSystemFont(18), kInk);
         }},
        {"bold Latin", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(latin, {2, 10}, Font::fontWithNameSize("Arial-Bold", 12), kInk);
         }},
        {"a colour with alpha", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(mixed, {3, 8}, body, Color::rgba(0.8, 0.2, 0.3, 0.55));
         }},
        {"many alphas", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The alpha climbs from 0.03 to 0.03 + 23 * 0.041 = 0.973 while x goes from 4 to 234,
             // so one glyph is blended at 24 strengths, from nearly clear to nearly solid.
             for (int k = 0; k < 24; ++k)
                 c.drawString(u"永", {4.0 + 10 * k, 6}, body, Color::rgba(0.9, 0.47, 0.2, 0.03 + k * 0.041));
         }},
        {"a colour with alpha on a clear surface", 2, Color::rgba(0, 0, 0, 0),
         [&](gfx::Canvas& c) {
             c.drawString(cjk, {3, 8}, body, Color::rgba(0.1, 0.5, 0.9, 0.35));
         }},
        {"canvas alpha", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The ink is opaque here, so the translucency comes from the canvas alone and has to
             // be combined with the colour's own alpha.
             c.setAlpha(0.4);
             c.drawString(cjk, {3, 8}, body, kInk);
         }},
        {"scale 1", 1, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(mixed, {3, 8}, Font::systemFont(15), kInk);
         }},
        {"scale 3", 3, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(cjk, {3, 8}, Font::systemFont(11), kInk);
         }},
        {"a translated canvas", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The offsets add up to (4.47, 9.76), which at scale 2 is (8.94, 19.52) in pixels:
             // the text starts between whole pixels on both axes.
             c.translate(3.3, 7.71);
             c.drawString(mixed, {1.17, 2.05}, body, kInk);
         }},
        {"a scaled canvas", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The 18-point font is drawn at 18 * 0.75 * 2 = 27 pixels, so the size of a glyph
             // depends on the canvas transform as well as on the font.
             c.scaleBy(0.75, 0.75);
             c.drawString(cjk, {5, 9}, body, kInk);
         }},
        {"a rectangular clip through glyphs", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The two clips meet in x 30 to 100.5 and y 12 to 21. At scale 2 that is 60 to 201
             // and 24 to 42, so the edges fall on whole pixels even with the half point.
             c.clipToRect({20, 12, 80.5, 9});
             c.clipToRect({30, 0, 200, 60});
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
        {"two rectangles of clip", 2, kPaper,
         [&](gfx::Canvas& c) {
             // Both rectangles go into one path, which makes a clip of two separate parts.
             // Clipping to one after the other would leave nothing, since x 10 to 50 and x 90 to
             // 150 do not meet.
             cairo_t* cr = c.cairo();
             cairo_rectangle(cr, 10, 5, 40, 30);
             cairo_rectangle(cr, 90, 15, 60, 8);
             cairo_clip(cr);
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
        {"text wrapped in a rect", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawTextInRect(cjk + cjk, {5, 2, 250, 56}, Font::systemFont(16), kInk);
         }},
        {"a shadow", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.setShadow({1, 1.5}, Color::rgba(0, 0, 0, 0.4));
             c.drawString(cjk, {4, 6}, body, Color::whiteColor());
         }},
        {"inside a transparency layer", 2, kPaper,
         [&](gfx::Canvas& c) {
             // The clip starts at (13, 4), so a layer that covers just the clipped area has its
             // origin away from the canvas's, and glyph positions must allow for that.
             c.clipToRect({13, 4, 150, 40});
             c.beginTransparencyLayer(0.7);
             c.drawString(cjk, {4, 6}, body, kInk);
             c.endTransparencyLayer();
         }},
        // Drawn by the library, since the cache cannot reproduce them: the bold and the slanted faces the
        // font library makes (these letters have no bold face in the app's fonts), and a clip with curves.
        {"an emboldened face", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(u"ĄĆĈĊČĎ ąćĉċčď", {3, 8}, Font::boldSystemFont(24), kInk);
         }},
        {"a slanted face", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.drawString(mixed, {3, 8}, Font::italicSystemFont(18), kInk);
         }},
        {"a rounded clip", 2, kPaper,
         [&](gfx::Canvas& c) {
             c.clipToRoundedRect({6, 4, 120, 30}, 12);
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
        {"a clip off whole pixels", 2, kPaper,
         [&](gfx::Canvas& c) {
             // At scale 2 the left edge is at 40.6 pixels and the top at 8.2, so the pixels along
             // these edges are partly covered, unlike in the rectangular clip above.
             c.clipToRect({20.3, 4.1, 80, 30});
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
        {"a rotated canvas", 2, kPaper,
         [&](gfx::Canvas& c) {
             // This is a turn of about ten degrees with the size almost kept, so glyph pixels
             // rasterised upright do not fit it.
             c.concat({0.98, 0.17, -0.17, 0.98, 10, 0});
             c.drawString(cjk, {4, 6}, body, kInk);
         }},
    };
    // The cases run in order against one cache, so a later case may draw glyphs that an earlier
    // one left there.
    for (const Case& c : cases) expectSamePixels(c);
}

TEST_F(GlyphCacheTest, StaysWithinItsBoundAndRedrawsAGlyphItLetGo) {
    const Font body = Font::systemFont(18);
    // More distinct characters than the cache holds, a line at a time.
    const size_t distinct = gfx::glyphs::kGlyphCacheCapacity + 300;
    Surface s(400, 40);
    for (size_t k = 0; k < distinct; k += 20) {
        std::u16string line;
        // Consecutive code points from U+4E00 are distinct ideographs. Twenty of them at 18 points
        // take about 360 of the surface's 400, so a line fits; the minimum shortens the last line
        // when the count is not a multiple of 20.
        for (size_t j = k; j < std::min(distinct, k + 20); ++j) line += char16_t(0x4E00 + j);
        s.canvas().drawString(line, {0, 5}, body, kInk);
        // Checked after each line and not just at the end, so that passing the bound for a while
        // would show too.
        EXPECT_LE(gfx::glyphs::cachedGlyphCount(), gfx::glyphs::kGlyphCacheCapacity);
    }
    // The first character was let go long ago: it is rasterised again and draws as the library does.
    const size_t before = gfx::glyphs::rasterisedGlyphCount();
    // This is U+4E00, the character drawn first in the loop above.
    const Case first{"the first character again", 2, kPaper, [&](gfx::Canvas& c) {
                         c.drawString(u"一", {4, 6}, body, kInk);
                     }};
    expectSamePixels(first);
    // The cached drawing rasterises the glyph once, and the library's own drawing adds nothing to
    // the count.
    EXPECT_EQ(gfx::glyphs::rasterisedGlyphCount(), before + 1);
    expectSamePixels(first);
    // The count stands still, so the glyph came from the cache; switching the cache off and on in
    // between did not empty it.
    EXPECT_EQ(gfx::glyphs::rasterisedGlyphCount(), before + 1);
}

}  // namespace
