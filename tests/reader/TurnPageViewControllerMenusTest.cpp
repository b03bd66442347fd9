/*
 * Drives the reading screen by taps and drags in a headless shell and checks the result in the
 * frames, colours and pictures of the views, in the stored settings and in the bookmark rows. A
 * test first opens a chapter, which fills screen_, and the popup and page helpers read through
 * that pointer, so they can't be used earlier. The popup has to be opened before its controls are
 * tapped, as it is parked above the screen until then. Taps are followed by half a second of
 * driver time, so that the checks meet the screen after the change and not in the middle of it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Defaults.h"
#include "frame/BaseViewControllerViewController.h"
#include "gfx/Surface.h"
#include "gfx/Unicode.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "store/data.h"
#include "tests/reader/ReaderInShell.h"
#include "tests/reader/ReadingBookFixture.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Gestures.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace folia::test {
namespace {

using namespace readingbook;

// The reading screen's bars and popup, the reader opened from a row of the shelf's history in the tab
// shell and every setting changed by a tap or a drag on the popup.
class TurnPageViewControllerMenusTest : public ReaderInShellTest {
protected:
    void openOnline(const std::string& chapter) {
        openChapterFromHistory(chapter);
        screen_ = reader();
        ASSERT_TRUE(screen_);
    }

    // Brings the bars in and opens the popup with the settings button.
    void openPopup() {
        // Expects the bars to be out. The middle tap toggles them, so with the bars already in it
        // would send them away, and the settings button would be above the screen when the second
        // tap looks for it.
        tapMiddle();
        tapView(screen_->topMenu()->subviews()[2]);
        ASSERT_TRUE(screen_->isShowingCMenu());
    }
    // The popup's button with this tag: 1 and 2 are the smaller and larger "A".
    std::shared_ptr<ui::View> fontButton(int tag) const {
        // Looks at the popup's direct children only. The brightness panel, its first child, holds
        // buttons that also carry the tags 1 and 2, and a search through the whole popup could
        // stop at those.
        for (const auto& sub : screen_->cMenu()->subviews())
            if (sub->tag() == tag && std::dynamic_pointer_cast<ui::Button>(sub)) return sub;
        return nullptr;
    }
    // The popup's view at this frame: the keep-screen-on switch at (80, 124), the theme switch at (180, 124).
    std::shared_ptr<ui::View> popupViewAt(const gfx::Rect& frame) const {
        // All four numbers of the frame must match, so a switch that is moved or resized is no
        // longer found and the result is nullptr.
        for (const auto& sub : screen_->cMenu()->subviews())
            if (sub->frame() == frame) return sub;
        return nullptr;
    }
    std::shared_ptr<ui::View> lightSwitch() const { return popupViewAt(gfx::Rect(80, 124, 85, 29)); }
    std::shared_ptr<ui::View> themeSwitch() const { return popupViewAt(gfx::Rect(180, 124, 85, 29)); }
    // Drags the brightness slider's thumb to a value and lets go.
    void slideLightTo(double value) {
        // The value is on the slider's own scale, where 0.1 is stored as "100.000000" in the
        // settings.
        folia::test::dragThumbTo(driver(), *screen_->sliderLight(), value);
        driver().advance(0.2);
    }

    // The page number on the page in the turner's container at rest on screen.
    std::string shownPageNumber() const {
        // Walks down from the containers at x 0 with a stack, so the last child is visited first.
        // The first label with a slash ends the search, which relies on no other label on the page
        // holding one. The result is empty when none is found.
        std::vector<std::shared_ptr<ui::View>> todo;
        for (const auto& container : screen_->pageCT()->viewArray())
            if (container->frame().origin.x == 0) todo.push_back(container);
        while (!todo.empty()) {
            auto v = todo.back();
            todo.pop_back();
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
                if (label->text().find('/') != std::string::npos) return label->text();
            for (const auto& sub : v->subviews()) todo.push_back(sub);
        }
        return "";
    }

    // Needs a container at exactly x 0, so it returns nullptr when none is at rest there.
    std::shared_ptr<ui::View> shownContainer() const {
        for (const auto& container : screen_->pageCT()->viewArray())
            if (container->frame().origin.x == 0) return container;
        return nullptr;
    }

    // The whole text has to match, and the root itself is tested too. With several equal labels
    // the one reached first wins, and later children are reached before earlier ones.
    std::shared_ptr<ui::Label> labelWithText(const std::shared_ptr<ui::View>& root, const std::string& text) {
        std::vector<std::shared_ptr<ui::View>> todo{root};
        while (!todo.empty()) {
            auto v = todo.back();
            todo.pop_back();
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
                if (label->text() == text) return label;
            for (const auto& sub : v->subviews()) todo.push_back(sub);
        }
        return nullptr;
    }

    // A key that was never stored and one stored as an empty string both read as "".
    std::string setting(const char* key) { return fnd::Defaults::standard().stringForKey(key).value_or(""); }

    // A tap 20 points from the right edge of the 320 point screen turns one page on. The half
    // second brings the turn to rest, so that a container is at x 0 again for shownPageNumber.
    void tapRight() { driver().tap(gfx::Point{300, 240}), driver().advance(0.5); }
    void tapView(const std::shared_ptr<ui::View>& view) {
        ASSERT_TRUE(driver().tap(view));
        driver().advance(0.5);
    }

    // Asks the store again at each call, so a test calls it anew after a tap instead of relying on
    // rows it took before.
    data::Tags tags() { return data().getAllBooktagsOfBookidIsLocal(kBook, false); }

    std::shared_ptr<TurnPageViewController> screen_;
};

TEST_F(TurnPageViewControllerMenusTest, AMiddleTapBringsTheBarsInAndTheNextTakesThemOut) {
    openOnline("c1");
    // Out of sight, the top bar sits its own height of 44 above the screen, and the bottom bar
    // starts at 480, right below the last visible line.
    EXPECT_EQ(screen_->topMenu()->frame(), gfx::Rect(0, -44, 320, 44));
    EXPECT_EQ(screen_->bottomMenu()->frame(), gfx::Rect(0, 480, 320, 44));
    tapMiddle();
    // The bar stops at y 20 and not at 0, which leaves room for the status bar that comes in with
    // it. The bottom bar ends at the screen's edge: 436 + 44 = 480.
    EXPECT_EQ(screen_->topMenu()->frame(), gfx::Rect(0, 20, 320, 44));
    EXPECT_EQ(screen_->bottomMenu()->frame(), gfx::Rect(0, 436, 320, 44));
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(shownPageNumber(), "1/3");
    tapMiddle();
    EXPECT_EQ(screen_->topMenu()->frame(), gfx::Rect(0, -44, 320, 44));
    EXPECT_EQ(screen_->bottomMenu()->frame(), gfx::Rect(0, 480, 320, 44));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(TurnPageViewControllerMenusTest, TheSettingsButtonOpensAndClosesThePopup) {
    openOnline("c1");
    tapMiddle();
    auto settings = screen_->topMenu()->subviews()[2];
    tapView(settings);
    EXPECT_TRUE(screen_->isShowingCMenu());
    // Centred across the screen: (320 - 291.5) / 2 = 14.25.
    EXPECT_EQ(screen_->cMenu()->frame(), gfx::Rect(14.25, 60, 291.5, 167));
    tapView(settings);
    EXPECT_FALSE(screen_->isShowingCMenu());
    // Closed, the popup is parked with its lower edge 20 points above the screen: -187 + 167 =
    // -20.
    EXPECT_EQ(screen_->cMenu()->frame(), gfx::Rect(14.25, -187, 291.5, 167));
}

TEST_F(TurnPageViewControllerMenusTest, FontLevelsCutTheTextAgainAndKeepTheTopCharacter) {
    openOnline("c1");
    tapRight();
    ASSERT_EQ(shownPageNumber(), "2/3");
    const int anchor = screen_->getFirstLineInScreen()->startIndex();
    EXPECT_EQ(anchor, lineStart(1, 14));

    openPopup();
    auto bigger = fontButton(2), smaller = fontButton(1);
    ASSERT_TRUE(bigger && smaller);
    tapView(bigger);
    EXPECT_EQ(setting("FontLevel"), "3");
    EXPECT_EQ(screen_->getPageLineCount(), 12);

    const struct {
        int tag;
        const char *level, *size, *lineHeight, *page;
    } steps[] = {
        {2, "4", "22", "36", "2/3"},  // 11 lines a page: line 14 is on the second page
        {2, "4", "22", "36", "2/3"},  // the larger "A" at level 4 changes nothing
        {1, "3", "20", "33", "2/3"}, {1, "2", "18", "28", "2/3"},
        {1, "1", "16", "24", "1/2"},  // 17 lines a page: line 14 is on the first page
        {1, "1", "16", "24", "1/2"},
    };
    // Each step starts from the level the one before left, the first from level 3. The repeated
    // rows at levels 4 and 1 check that the buttons stop at both ends.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        tapView(s.tag == 2 ? bigger : smaller);
        EXPECT_EQ(setting("FontLevel"), s.level);
        EXPECT_EQ(setting("FontSize"), s.size);
        EXPECT_EQ(setting("LineHeight"), s.lineHeight);
        EXPECT_EQ(shownPageNumber(), s.page);
    }
    tapView(bigger);
    EXPECT_EQ(shownPageNumber(), "2/3");
    EXPECT_EQ(screen_->getFirstLineInScreen()->startIndex(), anchor);
}

TEST_F(TurnPageViewControllerMenusTest, BrightnessIsStoredAndDarkensThroughTheOverlay) {
    openOnline("c1");
    EXPECT_DOUBLE_EQ(screen_->sliderLight()->value(), 0.6);
    EXPECT_NEAR(screen_->blackView()->alpha(), 0, 1e-9);
    openPopup();
    auto brighter = screen_->cMenu()->subviews().front()->viewWithTag(2);
    auto darker = screen_->cMenu()->subviews().front()->viewWithTag(1);
    ASSERT_TRUE(brighter && darker);
    tapView(brighter);
    // 0.6 is as far as the button goes, so the value stays. The setting holds the value times
    // 1000, written with six decimals.
    EXPECT_DOUBLE_EQ(screen_->sliderLight()->value(), 0.6);
    EXPECT_EQ(setting("LightValue"), "600.000000");
    tapView(darker);
    // The overlay's alpha is what is missing to 0.6: one step down gives 0.6 - 0.58 = 0.02, and
    // the drag to 0.1 below gives 0.5.
    EXPECT_NEAR(screen_->blackView()->alpha(), 0.02, 1e-9);
    EXPECT_EQ(setting("LightValue"), "580.000000");
    slideLightTo(0.1);
    EXPECT_NEAR(screen_->blackView()->alpha(), 0.5, 1e-6);
    EXPECT_EQ(setting("LightValue"), "100.000000");
}

TEST_F(TurnPageViewControllerMenusTest, TheThemeSwitchIsStoredAndRedrawsScreenAndPage) {
    openOnline("c1");
    // Held through both switches, so the theme has to recolour the labels of this same bar. A bar
    // built anew would leave these with their old colours.
    auto bottom = screen_->bottomMenu();
    ASSERT_TRUE(screen_->backgroundView());
    EXPECT_EQ(screen_->backgroundView()->image(), gfx::Image::named("readBg.png"));
    EXPECT_EQ(labelWithText(bottom, "上一章")->textColor(), gfx::Color::rgb255(100, 90, 80));

    openPopup();
    tapView(themeSwitch());
    EXPECT_EQ(setting("theme"), "night");
    EXPECT_FALSE(screen_->backgroundView());
    EXPECT_EQ(screen_->view()->backgroundColor(), gfx::Color::blackColor());
    EXPECT_EQ(screen_->topMenu()->image(), gfx::Image::named("topMenuBg_night.png"));
    EXPECT_EQ(labelWithText(bottom, "上一章")->textColor(), gfx::Color::rgb255(119, 119, 119));
    // The page on screen has to change at once, without a turn: its picture goes and plain black
    // takes its place.
    auto page = std::dynamic_pointer_cast<ui::ImageView>(shownContainer()->subviews().front());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->backgroundColor(), gfx::Color::blackColor());
    EXPECT_FALSE(page->image());

    tapView(themeSwitch());
    EXPECT_EQ(setting("theme"), "day");
    ASSERT_TRUE(screen_->backgroundView());
    EXPECT_EQ(screen_->topMenu()->image(), gfx::Image::named("topMenuBg.png"));
    EXPECT_EQ(labelWithText(bottom, "下一章")->textColor(), gfx::Color::rgb255(100, 90, 80));
}

TEST_F(TurnPageViewControllerMenusTest, NightAtLoadDrawsTheBuiltInNightColours) {
    // Has to be stored before the reader opens, because the colours set at load are tested. Those
    // give the labels a grey of 92, while a switch to night on the popup gives 119, hence the way
    // through day and back below.
    fnd::Defaults::standard().setString("theme", "night");
    openOnline("c1");
    EXPECT_FALSE(screen_->backgroundView());
    EXPECT_EQ(labelWithText(screen_->bottomMenu(), "上一章")->textColor(), gfx::Color::rgb255(92, 92, 92));
    openPopup();
    tapView(themeSwitch());
    EXPECT_EQ(setting("theme"), "day");
    tapView(themeSwitch());
    EXPECT_EQ(labelWithText(screen_->bottomMenu(), "上一章")->textColor(), gfx::Color::rgb255(119, 119, 119));
}

TEST_F(TurnPageViewControllerMenusTest, KeepScreenOnTogglesTheIdleTimer) {
    fnd::Defaults::standard().setString("isallday", "1");
    openOnline("c1");
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    openPopup();
    tapView(lightSwitch());
    EXPECT_EQ(setting("isallday"), "0");
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    tapView(lightSwitch());
    EXPECT_EQ(setting("isallday"), "1");
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    // The back button of the top bar takes the reader back to the shelf.
    tapView(screen_->topMenu()->subviews()[0]);
    EXPECT_EQ(nav_->topViewController(), shelf_);
    // screen_ still owns the reader here, so the idle timer is released by leaving the screen and
    // not by the reader's destruction.
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
}

TEST_F(TurnPageViewControllerMenusTest, TheTagButtonAddsAndRemovesTheShownPagesBookmark) {
    openOnline("c1");
    tapRight();
    ASSERT_EQ(shownPageNumber(), "2/3");
    tapMiddle();
    auto tag = screen_->touchTagButton();
    EXPECT_EQ(tag->imageForState(ui::ControlState::Normal), gfx::Image::named("booktag_1.png"));
    tapView(tag);
    auto rows = tags();
    ASSERT_EQ(rows.size(), 1u);
    // The bookmark points at the first character of the shown page. Its description counts lines
    // from 1, so line index 14 appears as 行15.
    EXPECT_EQ(rows[0]->wordindex, lineStart(1, 14));
    EXPECT_EQ(rows[0]->description.value_or(""), "章1行15");
    EXPECT_EQ(rows[0]->chapterid.value_or(""), "c1");
    EXPECT_EQ(rows[0]->type, 1);
    EXPECT_TRUE(screen_->pageCT()->isTag());
    EXPECT_TRUE(shownContainer()->viewWithTag(TurnPageViewController::kTagMarkViewTag));
    EXPECT_EQ(tag->imageForState(ui::ControlState::Normal), gfx::Image::named("booktag.png"));
    // Pages are indexed from 0 here. Asking for page 2/3 again must give the mark too, and the
    // first page must stay without it, so the mark follows the bookmark's place in the text and
    // isn't just laid on the view in sight.
    auto redrawn = screen_->getViewByIndex(1);
    EXPECT_TRUE(redrawn->viewWithTag(TurnPageViewController::kTagMarkViewTag));
    EXPECT_FALSE(screen_->getViewByIndex(0)->viewWithTag(TurnPageViewController::kTagMarkViewTag));

    tapView(tag);
    EXPECT_TRUE(tags().empty());
    EXPECT_FALSE(screen_->pageCT()->isTag());
    EXPECT_FALSE(shownContainer()->viewWithTag(TurnPageViewController::kTagMarkViewTag));
    EXPECT_EQ(tag->imageForState(ui::ControlState::Normal), gfx::Image::named("booktag_1.png"));
}

TEST_F(TurnPageViewControllerMenusTest, RemovingOnTheLastPageClearsToTheEndAndSparesOtherPages) {
    openOnline("c1");
    data store;
    for (int line : {20, 28, 29})
        store.saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            kBook, "唐诗", "c1", "第1章", "x", lineStart(1, line));
    // An index far past the text. It belongs to no line, yet removal on the last page has to take
    // it as well, which a range ending at the last character would not do.
    store.saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
        kBook, "唐诗", "c1", "第1章", "x", 100000);
    tapRight();
    tapRight();
    ASSERT_EQ(shownPageNumber(), "3/3");
    // The bookmarks were written after the reader had opened, and the page still has to know of
    // them.
    EXPECT_TRUE(screen_->pageCT()->isTag());
    tapMiddle();
    tapView(screen_->touchTagButton());
    auto rows = tags();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->wordindex, lineStart(1, 20));
}

TEST_F(TurnPageViewControllerMenusTest, BeforeTheFirstChapterArrivesThePopupAndTagButtonDoNothing) {
    // Set before the row is tapped, so that already the first request for the chapter fails and
    // the reader has no text at all.
    server_.setHandler(kChapterPath, [](const FixtureRequest&) { return FixtureReply{404, ""}; });
    const std::string row = saveChapterToHistory("c1");
    showShelf();
    ASSERT_TRUE(driver().tapText(row));
    driver().advance(0.5);
    screen_ = reader();
    ASSERT_TRUE(screen_);
    // Both conditions are needed: without the request count, the wait could end before loading has
    // begun, when the wheel isn't there yet either.
    ASSERT_TRUE(driver().waitFor([&] {
        driver().advance(0.05);
        return !screen_->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag) &&
               server_.requestCount() > 0;
    }));
    // Closed without animation, so that no alert lies over the bars when the next taps come.
    for (const auto& alert : ui::AlertView::openAlerts())
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    // The middle of the page below the failure panel brings the bars in; their buttons do nothing yet.
    driver().tap(gfx::Point{160, 290});
    driver().advance(0.5);
    ASSERT_TRUE(driver().tap(screen_->topMenu()->subviews()[2]));
    driver().advance(0.5);
    EXPECT_FALSE(screen_->isShowingCMenu());
    EXPECT_EQ(screen_->cMenu()->frame(), gfx::Rect(14.25, -187, 291.5, 167));
    ASSERT_TRUE(driver().tap(screen_->touchTagButton()));
    driver().advance(0.5);
    EXPECT_TRUE(tags().empty());
}

TEST_F(TurnPageViewControllerMenusTest, ThePopupSwitchesFlipKeepScreenOnAndTheme) {
    openOnline("c1");
    openPopup();
    auto light = lightSwitch(), theme = themeSwitch();
    ASSERT_TRUE(light && theme);
    // This test stores no value beforehand, so the first tap turns the setting on.
    // KeepScreenOnTogglesTheIdleTimer starts from "1" and goes the other way.
    tapView(light);
    EXPECT_EQ(setting("isallday"), "1");
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    tapView(light);
    EXPECT_EQ(setting("isallday"), "0");
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    tapView(theme);
    EXPECT_EQ(setting("theme"), "night");
    EXPECT_FALSE(screen_->backgroundView());
}

// The popup hides the page beneath it, in the day and the night theme: where it has nothing of its own
// to show, its picture looks the same over black and over white, and the screen shows that colour there,
// not a mix with the page's text or background.
TEST_F(TurnPageViewControllerMenusTest, ThePopupCoversThePageBeneathIt) {
    openOnline("c1");
    openPopup();
    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        // The switch toggles, so day must be checked first and the single tap then leads to night.
        if (night) tapView(themeSwitch());
        ASSERT_EQ(setting("theme"), night ? "night" : "day");
        auto popup = screen_->cMenu();
        ASSERT_TRUE(popup->image());
        const gfx::Rect frame = driver().screenRect(*popup);
        gfx::Surface screen(320, 480);
        // Draws the window as the user sees it, with the popup over the page. The comparison below
        // also needs the brightness overlay to be clear, as it is at the opening value of 0.6.
        window_->renderScreen(screen.canvas());
        // Above the brightness panel, and left of it, where page text lies beneath.
        for (const gfx::Point p : {gfx::Point{145, 14}, gfx::Point{60, 16}, gfx::Point{8, 100}}) {
            SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
            gfx::Color alone[2];
            // An opaque spot looks the same on both grounds. One that is half transparent would
            // differ by about 0.5 in each channel between black and white, far beyond the
            // tolerance.
            for (int back = 0; back < 2; ++back) {
                gfx::Surface surface(frame.width(), frame.height());
                surface.clear(back ? gfx::Color::whiteColor() : gfx::Color::blackColor());
                surface.canvas().drawImage(popup->image(), {0, 0, frame.width(), frame.height()});
                alone[back] = surface.colorAtPoint(p.x, p.y);
            }
            // The points are relative to the popup, so its origin is added: 145, 14 is read at
            // 159.25, 74 on the screen.
            const gfx::Color shown = screen.colorAtPoint(frame.x() + p.x, frame.y() + p.y);
            // The picture over black is the reference for both others. Two steps of an 8-bit
            // channel are allowed for rounding.
            for (const gfx::Color& c : {alone[1], shown}) {
                EXPECT_NEAR(c.r, alone[0].r, 2 / 255.0);
                EXPECT_NEAR(c.g, alone[0].g, 2 / 255.0);
                EXPECT_NEAR(c.b, alone[0].b, 2 / 255.0);
            }
        }
    }
}

}  // namespace
}  // namespace folia::test
