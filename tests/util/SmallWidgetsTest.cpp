// The small shared widgets: the package button, the keyword label, the comment count, the number
// slider and the progress bar, touched through the headless host where touches matter.
#include <cairo.h>
#include <gtest/gtest.h>

#include <iomanip>

#include "codec/Utf8.h"
#include "gfx/Canvas.h"
#include "host/Headless.h"
#include "tests/util/WidgetTestSupport.h"
#include "ui/Window.h"
#include "util/CustomImageView.h"
#include "util/DetailTextView.h"
#include "util/UICustomButton.h"
#include "util/UICustomProgressView.h"
#include "util/UICustomSlider.h"

namespace {

// Checks five small widgets through their getters, and two of them also through simulated touches.
// The button, keyword label and progress bar are built alone, with the label also drawn into a
// bitmap to see whether it paints. The comment count and the slider are put in a headless window,
// where the driver sends touches in screen points and small delegates record what they are told.
// Both fixtures create the host before the driver reference and the window.
TEST(UICustomButtonTest, CarriesThePackageTextsBesideTheControlState) {
    auto button = ui::make<UICustomButton>(gfx::Rect{0, 0, 80, 100});
    EXPECT_FALSE(button->itemId());
    EXPECT_FALSE(button->state()) << "absent until set";
    button->setItemId("1001");
    button->setBagId("3");
    button->setState("2");
    button->setBagName("第1-50章");
    button->setAuther("作者");
    button->setBookName("书名");
    button->setHighlighted(true);
    EXPECT_EQ(button->state(), std::optional<std::string>("2"));
    // The button's own state() hides the one of ui::Control, so the control state needs the
    // qualified call. The two are independent: the text stays "2" while the control is
    // highlighted.
    EXPECT_EQ(button->ui::Control::state(), ui::ControlState::Highlighted);
    EXPECT_EQ(button->itemId(), std::optional<std::string>("1001"));
    EXPECT_EQ(button->bagId(), std::optional<std::string>("3"));
    EXPECT_EQ(button->bagName(), std::optional<std::string>("第1-50章"));
    EXPECT_EQ(button->auther(), std::optional<std::string>("作者"));
    EXPECT_EQ(button->bookName(), std::optional<std::string>("书名"));
    EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
}

// Draws a view's own content into a bitmap and answers whether any pixel was painted.
bool drawsAnything(ui::View& view) {
    gfx::Size size = view.bounds().size;
    // Two pixels per point, matching the canvas scale below: a 120 by 40 view gets a 240 by 80
    // bitmap.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width) * 2, int(size.height) * 2);
    {
        cairo_t* cr = cairo_create(surface);
        gfx::Canvas canvas(cr, 2);
        // Gives up this function's reference before drawing, so the canvas has to hold its own.
        // The enclosing block ends the canvas before the pixels are read.
        cairo_destroy(cr);
        view.drawRect(canvas, view.bounds());
    }
    // Cairo requires a flush before the pixel memory is read directly, since drawing may still be
    // pending.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool painted = false;
    // A new image surface starts out zeroed, so one non-zero byte proves that something was
    // painted. The inner loop counts bytes along the stride, not pixels, and both loops stop at
    // the first hit.
    for (int y = 0; y < cairo_image_surface_get_height(surface) && !painted; ++y)
        for (int x = 0; x < stride && !painted; ++x) painted = data[y * stride + x] != 0;
    cairo_surface_destroy(surface);
    return painted;
}

TEST(DetailTextViewTest, RestylesOnlyTheFirstOccurrenceOfEachKeywordThatOccurs) {
    auto view = ui::make<DetailTextView>(gfx::Rect{0, 0, 200, 60});
    EXPECT_TRUE(view->resultAttributedString().text.empty());
    auto base = gfx::Font::systemFont(14);
    auto key = gfx::Font::boldSystemFont(15);
    view->setTextWithFontAndColor("斗破苍穹，斗气大陆的故事", base, gfx::Color::blackColor());
    EXPECT_EQ(view->text(), "斗破苍穹，斗气大陆的故事");
    // The first keyword occurs at 0 and again at 5, but just the first place is styled. The last
    // two keywords do not occur and add no run, which leaves the base run and two keyword runs.
    view->setKeyWordTextArrayWithFontAndColor({"斗", "大陆", "没有", "Story"}, key, gfx::Color::redColor());

    const auto& attributed = view->resultAttributedString();
    EXPECT_EQ(attributed.text, codec::utf16("斗破苍穹，斗气大陆的故事"));
    ASSERT_EQ(attributed.runs.size(), 3u);
    EXPECT_EQ(attributed.runs[0].location, 0u);
    // The base run covers the whole text and the keyword runs overlap it, so they have to come
    // later in the list to lie on top.
    EXPECT_EQ(attributed.runs[0].length, attributed.text.size());
    EXPECT_EQ(attributed.runs[0].font, base);
    EXPECT_EQ(attributed.runs[0].color, gfx::Color::blackColor());
    EXPECT_EQ(attributed.runs[1].location, 0u) << "only the first 斗";
    EXPECT_EQ(attributed.runs[1].length, 1u);
    EXPECT_EQ(attributed.runs[1].font, key);
    EXPECT_EQ(attributed.runs[1].color, gfx::Color::redColor());
    // Locations count UTF-16 units: seven characters come before the match, which would be 21
    // bytes in UTF-8.
    EXPECT_EQ(attributed.runs[2].location, 7u);
    EXPECT_EQ(attributed.runs[2].length, 2u);

    view->setTextWithFontAndColor("另一段", base, gfx::Color::blackColor());
    EXPECT_EQ(view->resultAttributedString().runs.size(), 1u) << "a new text drops the keyword styles";
}

TEST(DetailTextViewTest, ALabelWithoutTextDrawsNothing) {
    auto view = ui::make<DetailTextView>(gfx::Rect{0, 0, 120, 40});
    EXPECT_FALSE(drawsAnything(*view));
    view->setTextWithFontAndColor("关键词", gfx::Font::systemFont(14), gfx::Color::blackColor());
    // Also the control for the helper: it shows that drawsAnything can detect text, so the two
    // false answers mean something.
    EXPECT_TRUE(drawsAnything(*view));
    view->setTextWithFontAndColor(std::nullopt, gfx::Font::systemFont(14), gfx::Color::blackColor());
    EXPECT_FALSE(drawsAnything(*view));
}

// Implements both interfaces, whereas OtherScreen has just the delegate one. The view is handed a
// CustomImgViewDelegate, and opening the comments depends on the object also being a
// CustomImgViewCommentOpener.
struct CoverPage : CustomImgViewDelegate, CustomImgViewCommentOpener {
    int opened = 0;
    void gotoPingLun() override { ++opened; }
};
struct OtherScreen : CustomImgViewDelegate {};

class CustomImageViewTest : public ::testing::Test {
protected:
    std::shared_ptr<CustomImageView> place(const std::string& count) {
        auto view = ui::make<CustomImageView>(gfx::Rect{0, 100, 320, 44}, count);
        view->setUserInteractionEnabled(true);
        window_->addSubview(view);
        return view;
    }
    void pressAndHold(const CustomImageView& view) {
        // Touches the top left corner of the view, which counts as inside it. The release uses the
        // same touch id and point, so the two make up one tap.
        driver_.touches(host::TouchPhase::Began, {{1, driver_.screenRect(view).origin}});
    }
    void release(const CustomImageView& view) {
        driver_.touches(host::TouchPhase::Ended, {{1, driver_.screenRect(view).origin}});
    }

    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    std::shared_ptr<ui::Window> window_ = widgettest::makeWindow();
};

TEST_F(CustomImageViewTest, TheBadgeShowsTheCountUpTo500) {
    struct Case {
        const char* count;
        const char* shown;
        bool red;
    };
    // The number decides the look, but the text is shown as given: "7条" counts as 7 and keeps its
    // suffix. From 500 on the badge reads "500+", and zero, negative or non-numeric counts leave
    // it blank and clear.
    const Case cases[] = {{"0", "", false},      {"12", "12", true},     {"499", "499", true},
                          {"500", "500+", true}, {"1234", "500+", true}, {"abc", "", false},
                          {"-3", "", false},     {"7条", "7条", true}};
    for (const auto& c : cases) {
        // Earlier views stay in the window at the same place, which does no harm here because the
        // checks read getters and send no touches.
        auto view = place(c.count);
        EXPECT_EQ(view->countLabel()->text(), c.shown) << c.count;
        EXPECT_EQ(view->countLabel()->backgroundColor(), c.red ? gfx::Color::redColor() : gfx::Color::clear())
            << c.count;
        EXPECT_EQ(view->countLabel()->frame(), (gfx::Rect{166, 8, 22, 10}));
        EXPECT_EQ(view->label()->text(), "评 论");
        EXPECT_EQ(view->pencilImgView()->image(), gfx::Image::named("cover_1.png"));
    }
}

TEST_F(CustomImageViewTest, PressingDarkensTheLookAndTheReleaseOpensTheCommentsOfACoverPage) {
    auto view = place("12");
    auto page = std::make_shared<CoverPage>();
    view->setCustomImgViewDelegate(page);
    pressAndHold(*view);
    EXPECT_EQ(view->pencilImgView()->image(), gfx::Image::named("cover_2.png"));
    EXPECT_EQ(view->label()->textColor(), gfx::Color::rgb255(77, 77, 78));
    EXPECT_EQ(view->countLabel()->backgroundColor(), gfx::Color::rgb255(187, 68, 68));
    EXPECT_EQ(view->countLabel()->textColor(), gfx::Color::rgb255(221, 221, 221));
    // Pressing changes the look alone; the comments open on release.
    EXPECT_EQ(page->opened, 0);
    release(*view);
    EXPECT_EQ(view->pencilImgView()->image(), gfx::Image::named("cover_1.png"));
    EXPECT_EQ(view->label()->textColor(), CustomImageView::captionColor());
    EXPECT_EQ(view->countLabel()->backgroundColor(), gfx::Color::redColor());
    EXPECT_EQ(view->countLabel()->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(page->opened, 1);
}

TEST_F(CustomImageViewTest, ANegativeCountTurnsRedOncePressed) {
    auto view = place("-3");
    // The first look needs a count above zero, but -3 turns red after a press and release, while
    // "0" in the next test stays clear after a tap.
    EXPECT_EQ(view->countLabel()->backgroundColor(), gfx::Color::clear());
    pressAndHold(*view);
    EXPECT_EQ(view->countLabel()->backgroundColor(), gfx::Color::rgb255(187, 68, 68));
    release(*view);
    EXPECT_EQ(view->countLabel()->backgroundColor(), gfx::Color::redColor());
}

TEST_F(CustomImageViewTest, ATapWithAnotherDelegateOrNoneOnlyChangesTheLook) {
    auto view = place("0");
    auto other = std::make_shared<OtherScreen>();
    view->setCustomImgViewDelegate(other);
    ASSERT_TRUE(driver_.tap(view));
    EXPECT_EQ(view->countLabel()->backgroundColor(), gfx::Color::clear());
    {
        auto page = std::make_shared<CoverPage>();
        // The view must not own its delegate: the page is destroyed at the end of this block, and
        // the next tap has to cope with that.
        view->setCustomImgViewDelegate(page);
    }
    ASSERT_TRUE(driver_.tap(view)) << "a cover page that is gone is not called";
    view->setBbsCount("99");
    EXPECT_EQ(view->countLabel()->text(), "") << "a later count does not redraw the badge";
}

struct SliderLog : UICustomSliderDelegate {
    std::vector<std::string> calls;
    bool answersEnd = true;
    void slidermoveBegin() override { calls.push_back("begin"); }
    void sliderMoveing(int n) override { calls.push_back("moving " + std::to_string(n)); }
    // Lets one log stand for a delegate with or without the end callback; the slider asks this
    // before calling slidermoveEnd.
    bool respondsToSlidermoveEnd() const override { return answersEnd; }
    void slidermoveEnd() override { calls.push_back("end"); }
};

class UICustomSliderTest : public ::testing::Test {
protected:
    UICustomSliderTest() {
        // From 1 to 301 there are 300 steps, and the thumb of the 330-point slider travels from x
        // 0 to 300, so one number equals one point and the thumb's x is the number minus 1.
        slider_->setMin(1);
        slider_->setMax(301);
        slider_->setDelegate(log_);
        window_->addSubview(slider_);
        // The slider does not add the bubble to itself, so whoever places the slider must also
        // place the bubble.
        window_->addSubview(slider_->bubble());
    }
    // Screen point of a point in the slider.
    gfx::Point at(double x, double y) { return slider_->convertPointToView({x, y}, nullptr); }

    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    std::shared_ptr<ui::Window> window_ = widgettest::makeWindow();
    std::shared_ptr<UICustomSlider> slider_ = ui::make<UICustomSlider>(gfx::Rect{0, 200, 330, 30});
    std::shared_ptr<SliderLog> log_ = std::make_shared<SliderLog>();
};

TEST_F(UICustomSliderTest, BuildsTrackThumbAndBubble) {
    auto track = std::dynamic_pointer_cast<ui::ImageView>(slider_->viewWithTag(UICustomSlider::kTrackTag));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->frame(), (gfx::Rect{10, 10, 310, 5}));
    EXPECT_EQ(track->image(), gfx::Image::named("slider.png"));
    EXPECT_EQ(slider_->moveButton()->frame(), (gfx::Rect{0, 1, 27, 22}));
    EXPECT_EQ(slider_->buttonframe(), (gfx::Rect{0, 1, 27, 22}));
    EXPECT_EQ(slider_->bubble()->frame(), (gfx::Rect{1, -9, 30, 20}));
    EXPECT_EQ(slider_->subviews().size(), 2u) << "the bubble is not the slider's";
    slider_->show();
    EXPECT_EQ(slider_->number(), 1);
    EXPECT_EQ(slider_->numberLabel()->text(), "1/301");
}

TEST_F(UICustomSliderTest, TheLookFollowsTheMark) {
    // The track is looked up once by tag and kept, so the checks below see the same view change
    // its image.
    auto track = std::dynamic_pointer_cast<ui::ImageView>(slider_->viewWithTag(UICustomSlider::kTrackTag));
    struct Case {
        const char* mark;
        const char* thumb;
        const char* track;
    };
    // The order matters: "day" changes the thumb but not the track, so the track still shows the
    // night image set by the case before it.
    const Case cases[] = {{"other", "slide-action.png", "slider.png"},
                          {"night", "readSlider_action_night.png", "slider_night.png"},
                          {"day", "readSlider_action.png", "slider_night.png"}};
    for (const auto& c : cases) {
        slider_->setControllerMark(c.mark);
        slider_->moveBtnImg();
        EXPECT_EQ(slider_->moveButton()->image(), gfx::Image::named(c.thumb)) << c.mark;
        EXPECT_EQ(track->image(), gfx::Image::named(c.track)) << c.mark << ": day keeps the track";
    }
}

TEST_F(UICustomSliderTest, PlacingByNumberAndDraggingAgreeWhenMinIsOne) {
    // 151 lies 150 steps above the minimum, which puts the thumb at x 150 and the bubble one point
    // further right.
    slider_->moveOfNumber(151);
    EXPECT_EQ(slider_->moveButton()->frame().x(), 150);
    EXPECT_EQ(slider_->numberLabel()->text(), "151/301");
    EXPECT_EQ(slider_->bubble()->frame(), (gfx::Rect{151, -9, 30, 20}));
    EXPECT_TRUE(log_->calls.empty()) << "placing by number tells nobody";

    slider_->moveOfNumber(1);
    // The finger lands 10 points into the thumb and that grip is kept: ending at 160, it moved 150
    // points, so the thumb stands at 150 and the number is 151 again.
    driver_.dragPath({at(10, 10), at(60, 10), at(160, 10)}, 0.3);
    EXPECT_NEAR(slider_->moveButton()->frame().x(), 150, 1e-3)
        << std::setprecision(10) << slider_->moveButton()->frame().x() << " " << slider_->number();
    EXPECT_EQ(slider_->number(), 151);
    // Also guards the index size() - 2 below, which picks the last move before the end.
    ASSERT_GE(log_->calls.size(), 3u);
    EXPECT_EQ(log_->calls.front(), "begin");
    EXPECT_EQ(log_->calls[log_->calls.size() - 2], "moving 151");
    EXPECT_EQ(log_->calls.back(), "end");
    EXPECT_FALSE(slider_->bubble()->superview()) << "the bubble goes at the end of a drag";
}

TEST_F(UICustomSliderTest, ADragPastEitherEndLeavesTheThumbWhereItWas) {
    slider_->moveOfNumber(1);
    // Moving 8 points left would put the thumb at -8. The move is refused without a "moving" call,
    // and the finger stays down, so the log holds just the start.
    driver_.dragPath({at(10, 10), at(2, 10)}, 0.1, true);
    EXPECT_EQ(slider_->moveButton()->frame().x(), 0);
    EXPECT_EQ(log_->calls, std::vector<std::string>{"begin"});
    driver_.lift();

    slider_->moveOfNumber(301);
    EXPECT_EQ(slider_->moveButton()->frame().x(), 300);
    log_->calls.clear();
    // The thumb now covers x 300 to 327, so 310 grabs it, and 15 points to the right would take it
    // past 300.
    driver_.dragPath({at(310, 10), at(325, 10)}, 0.1);
    EXPECT_EQ(slider_->moveButton()->frame().x(), 300);
    EXPECT_EQ(slider_->number(), 301);
    // A search limited to position 0 tests for a prefix; "begin" and "end" may still be logged.
    for (const auto& call : log_->calls) EXPECT_EQ(call.rfind("moving", 0), std::string::npos) << call;
}

TEST_F(UICustomSliderTest, TouchesOffTheThumbOrWithTwoFingersMoveNothing) {
    // The thumb covers x 0 to 27, so a drag from 200 starts on the bare track and is ignored.
    driver_.drag(at(200, 10), at(250, 10), 0.2);
    EXPECT_TRUE(log_->calls.empty());
    EXPECT_EQ(slider_->moveButton()->frame().x(), 0);

    // Finger 1 is on the thumb and would start a drag alone; the second finger is what makes the
    // slider ignore the touch.
    driver_.touches(host::TouchPhase::Began, {{1, at(10, 10)}, {2, at(200, 20)}});
    driver_.touches(host::TouchPhase::Moved, {{1, at(80, 10)}, {2, at(260, 20)}});
    driver_.touches(host::TouchPhase::Ended, {{1, at(80, 10)}, {2, at(260, 20)}});
    EXPECT_TRUE(log_->calls.empty());
    EXPECT_EQ(slider_->moveButton()->frame().x(), 0);
}

TEST_F(UICustomSliderTest, ATouchOnTheThumbThatDoesNotMoveBeginsButDoesNotEnd) {
    // The end is reported after a move, and a tap has none. The bubble goes away with the end of a
    // drag, so it stays here.
    driver_.tap(at(10, 10));
    EXPECT_EQ(log_->calls, std::vector<std::string>{"begin"});
    EXPECT_TRUE(slider_->bubble()->superview());
}

TEST_F(UICustomSliderTest, TheBubbleStaysWhenAskedOrWhenTheDelegateDoesNotAnswerTheEnd) {
    slider_->setIsAllShowTip(true);
    driver_.drag(at(10, 10), at(60, 10), 0.2);
    // The end is still reported; the setting just keeps the bubble in the window.
    EXPECT_EQ(log_->calls.back(), "end");
    EXPECT_TRUE(slider_->bubble()->superview());

    slider_->setIsAllShowTip(false);
    log_->answersEnd = false;
    log_->calls.clear();
    // The first drag left the thumb at 50, so the grip point is taken from its current frame;
    // starting at 10 again would miss it.
    driver_.drag(at(slider_->buttonframe().x() + 10, 10), at(200, 10), 0.2);
    EXPECT_NE(log_->calls.back(), "end");
    EXPECT_TRUE(slider_->bubble()->superview());
}

TEST_F(UICustomSliderTest, EqualEndsChangeTheNumberButNotTheThumb) {
    slider_->setMax(1);
    // With both ends at 1 the range is zero and gives no position to work out, so the thumb stays
    // put. The number is still stored as given, even above the maximum.
    slider_->moveOfNumber(5);
    EXPECT_EQ(slider_->number(), 5);
    EXPECT_EQ(slider_->moveButton()->frame().x(), 0);
}

TEST(UICustomProgressViewTest, TheFillIsTheValueTimesTheWidth) {
    auto bar = ui::make<UICustomProgressView>(gfx::Rect{10, 10, 200, 8});
    ASSERT_EQ(bar->subviews().size(), 2u);
    auto track = bar->trackView();
    ASSERT_TRUE(track);
    // Subviews are drawn in order, so the track must come first or it would cover the fill.
    EXPECT_EQ(bar->subviews()[0], track);
    EXPECT_EQ(bar->subviews()[1], bar->moveView()) << "the fill lies above the track";
    EXPECT_EQ(track->frame(), (gfx::Rect{0, 0, 200, 8}));
    ASSERT_TRUE(track->image());
    EXPECT_TRUE(track->image()->isResizable());
    EXPECT_EQ(track->image()->leftCapWidth(), 2);
    EXPECT_EQ(bar->moveView()->frame(), (gfx::Rect{0, 0, 0, 8})) << "a new bar shows only the track";
    ASSERT_TRUE(bar->moveView()->image());
    EXPECT_TRUE(bar->moveView()->image()->isResizable());

    struct Case {
        double value, width;
    };
    // The value is not limited to 1: 1.5 times the width of 200 gives a fill of 300, wider than
    // the bar. Ending on 1.5 after 0 also shows that each width is worked out afresh from the bar.
    for (const Case c : {Case{0.5, 100}, Case{1, 200}, Case{0, 0}, Case{1.5, 300}}) {
        bar->setValue(c.value);
        EXPECT_EQ(bar->moveView()->frame(), (gfx::Rect{0, 0, c.width, 8})) << c.value;
    }
}

}  // namespace
