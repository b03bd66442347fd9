// A PNG scaled a strip of rows at a time gives the pixels of the whole picture decoded and painted scaled,
// for every kind of PNG; where that way does not apply (interlaced, shrunk by a third or more, nearly its
// own size, broken) nothing is made and the caller decodes the whole.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "gfx/StripScale.h"

namespace {

struct Kind {
    const char* name;
    int colour;  // PNG_COLOR_TYPE_*
    int depth;
    bool transparentEntry = false;  // a tRNS chunk
    bool interlaced = false;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A picture of noise (so that every sample the filter takes shows) in the kind given.
std::string pngOf(const Kind& kind, int width, int height, unsigned seed) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, width, height, kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(16);
    for (int k = 0; k < 16; ++k) palette[k] = {png_byte(k * 16), png_byte(255 - k * 9), png_byte(k * 5)};
    std::vector<png_byte> alphas = {0, 90, 255, 40};
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (kind.transparentEntry) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (kind.transparentEntry) {
        png_color_16 key{};
        key.red = 200, key.green = 10, key.blue = 30;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    std::mt19937 random(seed);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int passes = kind.interlaced ? png_set_interlace_handling(png) : 1;
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
    for (auto& r : rows) {
        for (size_t k = 0; k < rowBytes; ++k) r[k] = png_byte(random());
        if (kind.colour == PNG_COLOR_TYPE_PALETTE && kind.depth == 8)
            for (auto& b : r) b &= 15;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (auto& r : rows) png_write_row(png, r.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The picture decoded whole by the drawing library and painted scaled: the copy a picture whose full
// pixels are held gets (the caller releases it), and whether it is opaque, found from those pixels.
cairo_surface_t* paintedWhole(const std::string& bytes, int width, int height, bool& opaque) {
    const auto picture = gfx::Image::imageWithData(bytes);
    EXPECT_TRUE(picture);
    if (!picture) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    opaque = picture->isOpaque();
    return cairo_surface_reference(picture->scaledSurface(width, height));
}

// How many pixels of two surfaces of one size differ.
long differing(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    long count = 0;
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                           y * cairo_image_surface_get_stride(a));
        const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                           y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x) count += ra[x] != rb[x];
    }
    return count;
}

const Kind kKinds[] = {
    {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"RGB", PNG_COLOR_TYPE_RGB, 8},
    {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, true},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8},
    {"palette with alphas", PNG_COLOR_TYPE_PALETTE, 8, true},
    {"palette of 4 bits", PNG_COLOR_TYPE_PALETTE, 4},
    {"grey", PNG_COLOR_TYPE_GRAY, 8},
    {"grey of 2 bits", PNG_COLOR_TYPE_GRAY, 2},
    {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"RGBA of 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16},
    {"RGB of 16 bits", PNG_COLOR_TYPE_RGB, 16},
};

TEST(StripScaleTest, EveryKindOfPngGivesThePixelsOfTheWholePicturePaintedScaled) {
    const struct {
        int sw, sh, pw, ph;
    } sizes[] = {
        {640, 1136, 640, 960},  // a screen-sized background for a taller screen
        {200, 300, 170, 260},   // shrunk a little both ways
        {60, 50, 130, 100},     // enlarged
        {300, 200, 300, 170},   // one way only
        {90, 70, 80, 140},      // shrunk one way, enlarged the other
    };
    unsigned seed = 1;
    for (const Kind& kind : kKinds) {
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(s.sw) + "x" + std::to_string(s.sh) +
                         " to " + std::to_string(s.pw) + "x" + std::to_string(s.ph));
            const std::string bytes = pngOf(kind, s.sw, s.sh, seed++);
            ASSERT_FALSE(bytes.empty());
            bool expectedOpaque = false, opaque = !expectedOpaque;
            cairo_surface_t* expected = paintedWhole(bytes, s.pw, s.ph, expectedOpaque);
            cairo_surface_t* made = gfx::stripscale::scalePNG(bytes, s.pw, s.ph, opaque);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(differing(made, expected), 0);
            EXPECT_EQ(opaque, expectedOpaque);
            cairo_surface_destroy(made);
            cairo_surface_destroy(expected);
        }
    }
}

TEST(StripScaleTest, WhereTheWayDoesNotApplyNothingIsMade) {
    const Kind rgba = kKinds[0];
    const std::string picture = pngOf(rgba, 640, 1136, 7);
    Kind interlacedKind = rgba;
    interlacedKind.interlaced = true;
    const std::string interlaced = pngOf(interlacedKind, 64, 64, 8);
    const struct {
        const char* what;
        std::string bytes;
        int pw, ph;
    } cases[] = {
        {"shrunk by half", picture, 320, 568},
        {"shrunk by a third one way", picture, 640, 852},
        {"at its own size", picture, 640, 1136},
        {"nearly its own size", picture, 640, 1137},
        {"interlaced", interlaced, 60, 60},
        {"cut off", picture.substr(0, picture.size() / 2), 640, 960},
        {"without its end", picture.substr(0, picture.size() - 12), 640, 960},
        {"not a PNG", "not a picture at all", 640, 960},
        {"no size", picture, 0, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool opaque = false;
        cairo_surface_t* made = gfx::stripscale::scalePNG(c.bytes, c.pw, c.ph, opaque);
        EXPECT_EQ(made, nullptr);
        if (made) cairo_surface_destroy(made);
    }
}

}  // namespace
