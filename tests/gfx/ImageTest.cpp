#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "gfx/Surface.h"
#include "tests/gfx/GfxTestSupport.h"

namespace {

using gfx::Color;
using gfx::Image;
using gfx::Size;
using gfxtest::jpegBytes;
using gfxtest::pngBytes;

class ImageTest : public ::testing::Test {
protected:
    gfxtest::TempResources res;
};

void expectColor(Color got, Color want, double tolerance = 0.02) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

Color pixelOf(const std::shared_ptr<Image>& image) {
    gfx::Surface s(image->size().width, image->size().height, image->scale());
    s.canvas().drawImage(image, {{0, 0}, image->size()});
    return s.pixelAt(0, 0);
}

TEST_F(ImageTest, DecodesByContentNotByName) {
    res.write("cover.jpg", pngBytes(8, 6, Color::redColor()));
    res.write("photo.png", jpegBytes(16, 16, Color::blueColor()));
    auto png = Image::named("cover.jpg");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), (Size{8, 6}));
    expectColor(pixelOf(png), Color::redColor());
    auto jpeg = Image::named("photo.png");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->size(), (Size{16, 16}));
    expectColor(pixelOf(jpeg), Color::blueColor(), 0.05);
}

TEST_F(ImageTest, PrefersTheDoubleScaleFileAndSizesInPoints) {
    res.write("icon.png", pngBytes(10, 10, Color::redColor()));
    res.write("icon@2x.png", pngBytes(20, 20, Color::blueColor()));
    res.write("plain.png", pngBytes(10, 4, Color::redColor()));
    for (const char* name : {"icon.png", "icon"}) {
        auto image = Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(image->size(), (Size{10, 10}));
        EXPECT_EQ(image->pixelWidth(), 20);
        expectColor(pixelOf(image), Color::blueColor());
    }
    auto plain = Image::named("plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (Size{10, 4}));
    EXPECT_EQ(Image::named("plain.png"), plain);  // cached
}

TEST_F(ImageTest, AKnownNameIsAnsweredWithoutLookingAtTheFolderAgain) {
    res.write("known.png", pngBytes(4, 4, Color::redColor()));
    auto known = Image::named("known");
    ASSERT_TRUE(known);
    // Gone from the disk, the image is still the one found, under either spelling already asked.
    std::filesystem::remove(std::filesystem::path(res.dir()) / "known.png");
    EXPECT_EQ(Image::named("known"), known);
    // Another resource folder is looked at afresh.
    gfxtest::TempResources other;
    other.write("known.png", pngBytes(6, 6, Color::blueColor()));
    auto there = Image::named("known");
    ASSERT_TRUE(there);
    EXPECT_EQ(there->size(), (Size{6, 6}));
}

TEST_F(ImageTest, MissingOrOutsideNamesAreNull) {
    EXPECT_EQ(Image::named("nothing.png"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
    EXPECT_EQ(Image::named("../escape.png"), nullptr);
    EXPECT_EQ(Image::named("/etc/passwd"), nullptr);
    res.write("text.png", "not an image at all");
    EXPECT_EQ(Image::named("text.png"), nullptr);
}

// A resource is sized from its header and decoded at its first draw: one whose body is broken keeps its
// size for layout, draws nothing (not even through its stretchable form), and leaves the canvas usable.
TEST_F(ImageTest, AResourceWithABrokenBodyKeepsItsSizeAndDrawsNothing) {
    std::string png = gfxtest::quadrantPng(40, 30, Color::redColor(), Color::blueColor(), Color::whiteColor(),
                                           Color::rgba(0, 1, 0));
    res.write("whole@2x.png", png);
    res.write("cut@2x.png", png.substr(0, png.size() / 2));
    std::string corrupt = png;
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] = char(i * 7);
    res.write("corrupt@2x.png", corrupt);

    auto whole = Image::named("whole");
    ASSERT_TRUE(whole);
    auto wholeStretched = whole->stretchableImageWithLeftCapWidthTopCapHeight(5, 5);
    expectColor(pixelOf(wholeStretched), Color::redColor());
    expectColor(pixelOf(whole), Color::redColor());

    for (const char* name : {"cut", "corrupt"}) {
        auto image = Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size(), (Size{20, 15})) << name;
        auto stretched = image->stretchableImageWithLeftCapWidthTopCapHeight(5, 5);
        gfx::Surface s(20, 15, 2);
        s.clear(Color::whiteColor());
        s.canvas().drawImage(image, {{0, 0}, {20, 15}});
        s.canvas().drawImage(stretched, {{0, 0}, {40, 30}});
        EXPECT_EQ(image->cairoSurface(), nullptr) << name;
        EXPECT_EQ(image->scaledSurface(10, 10), nullptr) << name;
        expectColor(s.pixelAt(1, 1), Color::whiteColor());
    }
}

// A background drawn scaled is held once: when the copy for its size is made, the full pixels of a
// resource are let go (its opacity found first), and decoded again only for a draw at another size. A
// stretchable form that shares the pixels keeps them; so does an image made from pixels.
TEST_F(ImageTest, AResourceDrawnScaledKeepsOnlyItsScaledCopy) {
    res.write("bg@2x.png", pngBytes(40, 60, Color::redColor()));
    res.write("jpg@2x.jpg", jpegBytes(40, 60, Color::blueColor()));
    for (const char* name : {"bg", "jpg.jpg"}) {
        SCOPED_TRACE(name);
        auto image = Image::named(name);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isDecoded());
        const Color colour = std::string(name) == "bg" ? Color::redColor() : Color::blueColor();
        gfx::Surface s(40, 40, 2);
        s.canvas().drawImage(image, {0, 0, 10, 20});
        EXPECT_FALSE(image->isDecoded()) << "only the scaled copy is kept once it is made";
        EXPECT_TRUE(image->hasScaledCopy());
        EXPECT_TRUE(image->isOpaque()) << "found before the pixels went";
        expectColor(s.colorAtPoint(5, 10), colour, 0.1);
        s.clear(Color::whiteColor());
        s.canvas().drawImage(image, {0, 0, 10, 20});
        EXPECT_FALSE(image->isDecoded()) << "the scaled copy serves the next draw";
        expectColor(s.colorAtPoint(5, 10), colour, 0.1);
        s.canvas().drawImage(image, {20, 0, 20, 30});
        EXPECT_TRUE(image->isDecoded()) << "drawn at its own size";
        expectColor(s.colorAtPoint(30, 15), colour, 0.1);

        image->discardPixels();
        EXPECT_FALSE(image->isDecoded());
        s.clear(Color::whiteColor());
        s.canvas().drawImage(image, {0, 0, 10, 20});
        expectColor(s.colorAtPoint(5, 10), colour, 0.1);
    }

    auto shared = Image::named("bg");
    auto stretchable = shared->stretchableImageWithLeftCapWidthTopCapHeight(5, 5);
    gfx::Surface s(40, 40, 2);
    for (int i = 0; i < 3; ++i) s.canvas().drawImage(shared, {0, 0, 12, 24});
    EXPECT_TRUE(shared->isDecoded()) << "the stretchable form draws from the same pixels";

    auto made = Image::imageWithData(pngBytes(40, 60, Color::redColor()), 2);
    made->discardPixels();
    EXPECT_TRUE(made->isDecoded());
    s.clear(Color::whiteColor());
    s.canvas().drawImage(made, {0, 0, 10, 20});
    expectColor(s.colorAtPoint(5, 10), Color::redColor(), 0.1);
}

// Pictures that a frame did not draw are let go beyond a budget, least recently drawn first, and
// decoded again when they are drawn again; what the frame drew stays, however large, and an image made
// from pixels (which could not be decoded again) keeps them.
TEST(ImageKeptTest, PicturesAFrameDidNotDrawAreLetGoBeyondABudgetAndDecodedAgainWhenDrawn) {
    const Color colours[] = {Color::redColor(),   Color::blueColor(),  Color::rgba(0, 1, 0),
                             Color::whiteColor(), Color::blackColor(), Color::rgba(1, 1, 0)};
    std::vector<std::shared_ptr<Image>> pictures;
    for (const Color& c : colours)
        pictures.push_back(Image::imageWithDataDecodedWhenDrawn(pngBytes(1024, 1024, c)));
    auto made = Image::imageWithData(pngBytes(1024, 1024, Color::redColor()));
    // Drawn at their own size, as a scaled draw would keep only a scaled copy.
    gfx::Surface s(1024, 1024, 1);
    auto draw = [&](const std::shared_ptr<Image>& image) { s.canvas().drawImage(image, {0, 0, 1024, 1024}); };

    for (const auto& p : pictures) draw(p);
    draw(made);
    Image::frameDrawn();
    for (const auto& p : pictures) EXPECT_TRUE(p->isDecoded()) << "what the frame drew stays";

    draw(pictures[0]);
    Image::frameDrawn();
    EXPECT_TRUE(pictures[0]->isDecoded());
    EXPECT_FALSE(pictures[1]->isDecoded()) << "the least recently drawn is let go";
    EXPECT_FALSE(pictures[2]->isDecoded());
    EXPECT_TRUE(made->isDecoded());
    EXPECT_LE(Image::keptPixelBytes(), size_t(8) << 20);

    for (size_t k = 0; k < pictures.size(); ++k) {
        SCOPED_TRACE(k);
        expectColor(pixelOf(pictures[k]), colours[k]);
    }
}

// The frame that first shows a new screen-sized picture lets the undrawn screen-sized copy of the screen
// it replaces go before making the new one, so the two are never held together; a small undrawn copy
// (a cover of a page scrolling by) waits for the frame's end as before.
TEST(ImageKeptTest, AnUndrawnPictureLargerThanTheBudgetGoesBeforeANewOneIsMade) {
    auto oldScreen = Image::imageWithDataDecodedWhenDrawn(pngBytes(640, 1136, Color::redColor()));
    auto newScreen = Image::imageWithDataDecodedWhenDrawn(pngBytes(640, 1136, Color::blueColor()));
    auto cover = Image::imageWithDataDecodedWhenDrawn(pngBytes(120, 160, Color::whiteColor()));
    gfx::Surface s(640, 960, 1);
    s.canvas().drawImage(oldScreen, {0, 0, 640, 960});
    s.canvas().drawImage(cover, {0, 0, 60, 80});
    Image::frameDrawn();
    ASSERT_TRUE(oldScreen->hasScaledCopy());
    ASSERT_TRUE(cover->hasScaledCopy());

    // A cover arriving before the background is drawn lets it stay: it would be made again at every
    // frame in which a cover comes.
    auto arriving = Image::imageWithDataDecodedWhenDrawn(pngBytes(120, 160, Color::rgba(0, 1, 0)));
    s.canvas().drawImage(arriving, {0, 0, 60, 80});
    EXPECT_TRUE(oldScreen->hasScaledCopy()) << "a small new picture lets no background go";

    s.canvas().drawImage(newScreen, {0, 0, 640, 960});
    EXPECT_TRUE(newScreen->hasScaledCopy());
    EXPECT_FALSE(oldScreen->hasScaledCopy()) << "let go before the new copy was made";
    EXPECT_TRUE(cover->hasScaledCopy()) << "a small one waits for the frame's end";
    EXPECT_LE(Image::keptPixelBytes(), size_t(640 * 960 * 4 + 2 * 60 * 80 * 4));
    Image::frameDrawn();

    // Drawn again later, the old one is simply made again.
    s.canvas().drawImage(oldScreen, {0, 0, 640, 960});
    expectColor(s.pixelAt(10, 10), Color::redColor());
    Image::frameDrawn();
}

TEST_F(ImageTest, FileNamedDoubleScaleLoadsAtScaleTwo) {
    res.write("b@2x.png", pngBytes(30, 10, Color::whiteColor()));
    auto image = Image::imageWithContentsOfFile(res.dir() + "/b@2x.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{15, 5}));
    EXPECT_EQ(Image::imageWithContentsOfFile(res.dir() + "/none.png"), nullptr);
}

TEST(ImageDataTest, TruncatedOrBrokenDataIsNull) {
    std::string png = gfxtest::quadrantPng(64, 48, Color::redColor(), Color::blueColor(), Color::whiteColor(),
                                           Color::rgba(0, 1, 0));
    std::string jpeg = gfxtest::noiseJpeg(64, 48);
    for (const std::string* full : {&png, &jpeg}) {
        ASSERT_TRUE(Image::imageWithData(*full));
        for (size_t cut : {size_t(0), size_t(2), size_t(8), size_t(20), size_t(33), full->size() / 2,
                           full->size() * 9 / 10, full->size() - 1}) {
            EXPECT_EQ(Image::imageWithData(full->substr(0, cut)), nullptr) << cut << " of " << full->size();
        }
    }
    std::string corrupt = png;
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] = char(i * 7);
    EXPECT_EQ(Image::imageWithData(corrupt), nullptr);
    EXPECT_EQ(Image::imageWithData("GIF89a....."), nullptr);
}

// An image made to be decoded when drawn is sized from its header and keeps its bytes until its pixels
// are first asked for; data cut short or not a picture is refused at once, as by imageWithData, while
// a body broken inside its whole chunks is found only at the draw, which then draws nothing.
TEST(ImageDataTest, AnImageDecodedWhenDrawnIsCheckedAtOnceAndDecodedAtItsFirstDraw) {
    const std::string png = gfxtest::quadrantPng(64, 48, Color::redColor(), Color::blueColor(),
                                                 Color::whiteColor(), Color::rgba(0, 1, 0));
    const std::string jpeg = gfxtest::noiseJpeg(64, 48);
    for (const std::string* full : {&png, &jpeg}) {
        auto image = Image::imageWithDataDecodedWhenDrawn(*full, 2);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isDecoded());
        EXPECT_EQ(image->size(), (Size{32, 24}));
        EXPECT_EQ(image->pixelWidth(), 64);
        gfx::Surface s(32, 24, 2);
        s.canvas().drawImage(image, {0, 0, 32, 24});
        EXPECT_TRUE(image->isDecoded());
        ASSERT_TRUE(image->cairoSurface());
        EXPECT_EQ(cairo_image_surface_get_width(image->cairoSurface()), 64);
        for (size_t cut : {size_t(0), size_t(2), size_t(8), size_t(20), size_t(33), full->size() / 2,
                           full->size() * 9 / 10, full->size() - 1}) {
            EXPECT_EQ(Image::imageWithDataDecodedWhenDrawn(full->substr(0, cut)), nullptr)
                << cut << " of " << full->size();
        }
    }
    EXPECT_EQ(Image::imageWithDataDecodedWhenDrawn("GIF89a....."), nullptr);
    EXPECT_EQ(Image::imageWithDataDecodedWhenDrawn("<html>no picture</html>"), nullptr);

    // The compressed pixels scrambled, every chunk still whole.
    std::string corrupt = png;
    const size_t data = corrupt.find("IDAT") + 4;
    ASSERT_LT(data + 16, corrupt.size());
    for (size_t i = data; i < data + 16; ++i) corrupt[i] = char(i * 7);
    auto broken = Image::imageWithDataDecodedWhenDrawn(corrupt);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->cairoSurface(), nullptr);
    gfx::Surface s(64, 48, 1);
    s.canvas().drawImage(broken, {0, 0, 64, 48});
    expectColor(s.pixelAt(1, 1), Color::clear());
}

TEST(ImageDataTest, HeaderClaimingHugeDimensionsIsRefused) {
    std::string png = pngBytes(4, 4, Color::redColor());
    // Width in IHDR set to 100000.
    png[16] = 0, png[17] = 1, png[18] = char(0x86), png[19] = char(0xA0);
    EXPECT_EQ(Image::imageWithData(png), nullptr);
}

TEST(ImageDataTest, StretchableCapsFollowTheFrameworkRule) {
    auto image = Image::imageWithData(pngBytes(20, 10, Color::redColor()));
    ASSERT_TRUE(image);
    auto s = image->stretchableImageWithLeftCapWidthTopCapHeight(8, 0);
    EXPECT_TRUE(s->isResizable());
    EXPECT_EQ(s->capInsets(), (gfx::EdgeInsets{0, 8, 0, 11}));
    EXPECT_EQ(s->leftCapWidth(), 8);
    EXPECT_EQ(s->resizingMode(), gfx::ImageResizingMode::Stretch);
    auto r = image->resizableImageWithCapInsets({2, 3, 4, 5});
    EXPECT_EQ(r->resizingMode(), gfx::ImageResizingMode::Tile);
    EXPECT_EQ(r->capInsets(), (gfx::EdgeInsets{2, 3, 4, 5}));
    EXPECT_FALSE(image->isResizable());
}

}  // namespace
