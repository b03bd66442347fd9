// The generated pictures of the reading screen and its neighbours, read as a reader sees them: which
// way an arrow points, how much of its button it fills, and that the reading guide shows its zones.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "gfx/Canvas.h"
#include "gfx/Image.h"
#include "gfx/Surface.h"

namespace folia::test {
namespace {

// The image painted at its size in points, one pixel a point, over nothing.
class Painted {
public:
    explicit Painted(const std::string& name) : image_(gfx::Image::named(name)) {
        if (!image_) return;
        size_ = image_->size();
        surface_ = std::make_unique<gfx::Surface>(size_.width, size_.height, 1);
        surface_->canvas().drawImage(image_, {0, 0, size_.width, size_.height});
    }
    bool loaded() const { return surface_ != nullptr; }
    gfx::Size size() const { return size_; }
    int width() const { return int(size_.width); }
    int height() const { return int(size_.height); }
    bool ink(int x, int y) const { return surface_->pixelAt(x, y).a > 0.5; }
    // The leftmost and rightmost inked column of a row; -1 when the row has none.
    int leftmost(int y) const {
        for (int x = 0; x < width(); ++x)
            if (ink(x, y)) return x;
        return -1;
    }
    int rightmost(int y) const {
        for (int x = width() - 1; x >= 0; --x)
            if (ink(x, y)) return x;
        return -1;
    }
    int firstInkedRow() const {
        for (int y = 0; y < height(); ++y)
            if (leftmost(y) >= 0) return y;
        return -1;
    }
    gfx::Color at(int x, int y) const { return surface_->pixelAt(x, y); }

private:
    std::shared_ptr<gfx::Image> image_;
    gfx::Size size_;
    std::unique_ptr<gfx::Surface> surface_;
};

TEST(ReaderImagesTest, BackButtonsAreLeftPointingArrowsInsideTheirButtons) {
    for (const char* name : {"readBtn_back.png", "readBtn_back_night.png", "back_2.3.png"}) {
        SCOPED_TRACE(name);
        Painted p(name);
        ASSERT_TRUE(p.loaded());
        const int mid = p.height() / 2, top = p.firstInkedRow();
        ASSERT_GE(top, 0);
        // The tip is at the middle row, further left than anything above it.
        EXPECT_LT(p.leftmost(mid), p.leftmost(top));
        EXPECT_LT(p.leftmost(mid), p.width() / 2);
    }
    // The reading screen's back arrow sits in the middle of its 44-point button, not across it.
    Painted back("readBtn_back.png");
    EXPECT_EQ(back.size(), gfx::Size(44, 44));
    EXPECT_GE(back.firstInkedRow(), 8);
    EXPECT_GE(back.leftmost(back.height() / 2), 8);
}

TEST(ReaderImagesTest, ChapterArrowsPointToTheirChapters) {
    for (const char* name : {"dayLastArr_.png", "nightLastArr_.png"}) {
        SCOPED_TRACE(name);
        Painted p(name);
        ASSERT_TRUE(p.loaded());
        // Wide at the right, a point at the left.
        EXPECT_LT(p.leftmost(p.height() / 2), p.width() / 3);
        EXPECT_GT(p.leftmost(0), p.width() / 2);
    }
    for (const char* name : {"dayNextArr_.png", "nightNextArr_.png"}) {
        SCOPED_TRACE(name);
        Painted p(name);
        ASSERT_TRUE(p.loaded());
        EXPECT_GT(p.rightmost(p.height() / 2), p.width() * 2 / 3);
        EXPECT_LT(p.rightmost(0), p.width() / 2);
    }
}

TEST(ReaderImagesTest, TheReadingGuideShowsItsZonesNotABlankWash) {
    Painted p("yindao.png");
    ASSERT_TRUE(p.loaded());
    // A wash is one colour everywhere; the guide draws the zone lines and the captions over it.
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < p.height(); y += 3)
        for (int x = 0; x < p.width(); x += 3) {
            const gfx::Color c = p.at(x, y);
            colours.insert({int(c.r * 8), int(c.g * 8), int(c.b * 8)});
        }
    EXPECT_GE(colours.size(), 3u);
    // The line between the left and the middle zone, a third of the way across.
    int lit = 0;
    for (int y = 0; y < p.height(); ++y)
        if (p.at(p.width() / 3, y).r > 0.6) ++lit;
    EXPECT_GT(lit, p.height() / 4);
}

}  // namespace
}  // namespace folia::test
