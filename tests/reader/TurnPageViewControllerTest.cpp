#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Defaults.h"
#include "frame/BaseViewControllerViewController.h"
#include "gfx/Image.h"
#include "gfx/Surface.h"
#include "gfx/Unicode.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "service/OperatorConfig.h"
#include "store/data.h"
#include "tests/reader/PackageFixture.h"
#include "tests/reader/ReaderInShell.h"
#include "tests/reader/ReadingBookFixture.h"
#include "tests/reader/TurnDirectoryTestFixture.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Gestures.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace folia::test {
namespace {

using namespace readingbook;

// The reading screen as a reader opens it: a row of the shelf's reading history (or a chapter of the
// shelf's package panel) in the tab shell, acted on by taps and drags.
class TurnPageViewControllerTest : public ReaderInShellTest {
protected:
    // A reader who has joined: coming back to the foreground sends no join.
    explicit TurnPageViewControllerTest(bool tall = false)
        : ReaderInShellTest(host::HeadlessOptions{.tall = tall}) {
        fnd::Defaults::standard().setString("userid", "1001");
    }

    std::vector<std::string> requestedChapters() const { return chaptersAskedSince(requestsBefore_); }

    // The history row of chapter cN at the position, tapped; `history_` is what the store then holds.
    void openOnline(const std::string& chapter, int param1 = 0, int param2 = 0) {
        ASSERT_NO_FATAL_FAILURE(openChapterFromHistory(chapter, param1, param2));
        screen_ = reader();
        ASSERT_TRUE(screen_);
        history_ = historySnapshot(kBook);
    }

    // The same on the shelf already shown, back from the reader: the segments "下载管理" and
    // "阅读历史" read the history again with the row just saved.
    void reopenOnline(const std::string& chapter, int param1, int param2) {
        const std::string name = saveChapterToHistory(chapter, param1, param2);
        ASSERT_TRUE(driver().tapText("下载管理"));
        driver().advance(0.5);
        ASSERT_TRUE(driver().tapText("阅读历史"));
        driver().advance(0.5);
        ASSERT_NO_FATAL_FAILURE(openFromShelfRow(name));
        screen_ = reader();
        ASSERT_TRUE(screen_);
    }

    // Chapter row `row` of the first package on the shelf's package panel.
    void openPackage(size_t row) {
        ASSERT_NO_FATAL_FAILURE(openPackageFromPanel(row));
        screen_ = reader();
        ASSERT_TRUE(screen_);
        driver().advance(0.1);
    }

    // The page number on the page in the turner's container at rest on screen.
    std::string shownPageNumber() const {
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

    // The page view at rest on screen, and whether it carries the bookmark mark.
    std::shared_ptr<ui::View> shownPageView() const {
        for (const auto& container : screen_->pageCT()->viewArray())
            if (container->frame().origin.x == 0 && !container->subviews().empty())
                return container->subviews().front();
        return nullptr;
    }
    bool shownPageMarked() const {
        auto page = shownPageView();
        return page && page->tag() == 1 && page->viewWithTag(TurnPageViewController::kTagMarkViewTag);
    }

    std::string shownChapterId() const {
        return screen_->currentService() ? screen_->currentService()->ChapterId() : "";
    }

    void dragForward() { driver().drag({250, 240}, {150, 240}, 0.2), driver().advance(0.5); }
    void dragBack() { driver().drag({150, 240}, {250, 240}, 0.2), driver().advance(0.5); }
    void tapRight() { driver().tap(gfx::Point{300, 240}), driver().advance(0.5); }
    void tapLeft() { driver().tap(gfx::Point{20, 240}), driver().advance(0.5); }

    // The bars in, as a tap in the middle of the page brings them (when they are out); low in the middle,
    // clear of a failure panel in the centre.
    void barsIn() {
        if (screen_->topMenu()->frame().y() < 0) driver().tap(gfx::Point{160, 290}), driver().advance(0.5);
    }
    // Taps a button of the bars, then puts the bars away again if the screen is still showing them.
    void tapOnBars(const std::string& text) {
        barsIn();
        ASSERT_TRUE(driver().tapText(text));
        driver().advance(0.5);
        if (nav_->topViewController() == screen_ && screen_->topMenu()->frame().y() >= 0)
            driver().tap(gfx::Point{160, 240}), driver().advance(0.5);
    }
    void nextChapter() { tapOnBars("下一章"); }
    // Drags the page slider's thumb to a value and lets go.
    void slideTo(double value) {
        barsIn();
        folia::test::dragThumbTo(driver(), *screen_->sliderJump(), value);
        driver().advance(0.5);
    }
    // The top bar's back button.
    void leave() {
        barsIn();
        ASSERT_TRUE(driver().tap(screen_->topMenu()->subviews()[0]));
        driver().advance(0.6);
    }

    std::string lastAlertMessage() {
        auto alerts = headless_.driver().alerts();
        return alerts.empty() ? "" : alerts.back().message;
    }

    data::Bookmarks bookmarks(const std::string& bookid) {
        return data().getAllBookMarkOfBookidFromFunc(bookid, "TurnPageViewControllerTest");
    }

    std::shared_ptr<TurnPageViewController> screen_;
    // The book's history rows right after the reader opened.
    std::vector<std::string> history_;
};

class TurnPageViewControllerTallTest : public TurnPageViewControllerTest {
protected:
    TurnPageViewControllerTallTest() : TurnPageViewControllerTest(true) {}
};

// Levels and line heights the popup never sets (a level past 4, no line height) are written to the
// settings directly; the page count and page maker answer for them as the page turner asks.
TEST_F(TurnPageViewControllerTest, LinesPerPageFollowTheFontLevel) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    const struct {
        const char *level, *lineHeight;
        int lines;
    } cases[] = {{"1", "24", 17}, {"2", "28", 14}, {"3", "33", 12},
                 {"4", "36", 11}, {"5", "28", 0},  {"2", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        fnd::Defaults::standard().setString("FontLevel", c.level);
        fnd::Defaults::standard().setString("LineHeight", c.lineHeight);
        EXPECT_EQ(screen_->getPageLineCount(), c.lines);
    }
    EXPECT_EQ(screen_->getPageCount(), 0);
    EXPECT_FALSE(screen_->getViewByIndex(0));
}

TEST_F(TurnPageViewControllerTallTest, TheTallScreenHoldsMoreLinesAndPutsTheNumberLower) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    EXPECT_EQ(screen_->getPageLineCount(), 17);
    EXPECT_EQ(shownPageNumber(), "1/2");
    tapRight();
    ASSERT_EQ(shownPageNumber(), "2/2");
    auto page = shownPageView();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame(), gfx::Rect(0, 0, 320, 568));
    std::shared_ptr<ui::View> number;
    for (const auto& sub : page->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            if (label->text() == "2/2") number = label;
    ASSERT_TRUE(number);
    EXPECT_EQ(number->frame(), gfx::Rect(30, 543, 260, 15));
}

TEST_F(TurnPageViewControllerTest, OpensTheChapterAtTheSavedPosition) {
    // Line 14 is the first of page 2.
    const int line14 = lineStart(2, 14);
    const int textLength = int(gfx::unicode::utf16(chapterText(2)).size());
    const struct {
        const char* name;
        int param1, param2;
        std::string page;
    } cases[] = {
        {"chapter start", 0, 0, "1/3"},
        {"character index without length", line14, 0, "2/3"},
        {"character index of the same text", line14, textLength - 1, "2/3"},
        {"proportion of a changed text", 100, 100, "3/3"},
        {"proportion, truncated", 66, 100, "1/3"},
        {"proportion never below the first page", 10, 100, "1/3"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (first)
            ASSERT_NO_FATAL_FAILURE(openOnline("c2", c.param1, c.param2));
        else
            ASSERT_NO_FATAL_FAILURE(reopenOnline("c2", c.param1, c.param2));
        first = false;
        EXPECT_EQ(shownChapterId(), "c2");
        EXPECT_EQ(shownPageNumber(), c.page);
        EXPECT_FALSE(screen_->alertChapNameView()) << "the first chapter is not toasted";
        leave();
        EXPECT_EQ(nav_->topViewController(), shelf_);
    }
}

TEST_F(TurnPageViewControllerTest, PagesTurnByDragAndSideTap) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    EXPECT_EQ(shownPageNumber(), "1/3");
    dragForward();
    EXPECT_EQ(screen_->currentIndex(), 1);
    EXPECT_EQ(shownPageNumber(), "2/3");
    tapRight();
    EXPECT_EQ(shownPageNumber(), "3/3");
    tapLeft();
    EXPECT_EQ(shownPageNumber(), "2/3");
    dragBack();
    EXPECT_EQ(shownPageNumber(), "1/3");
    EXPECT_EQ(screen_->sliderJump()->value(), 1);
    EXPECT_EQ(screen_->sliderJump()->maximumValue(), 3);
}

TEST_F(TurnPageViewControllerTest, TheSliderJumpsToTheTruncatedPage) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    slideTo(2.7);
    EXPECT_EQ(screen_->currentIndex(), 1);
    EXPECT_EQ(shownPageNumber(), "2/3");
    slideTo(3);
    EXPECT_EQ(shownPageNumber(), "3/3");
}

TEST_F(TurnPageViewControllerTest, APageHoldingATagCarriesTheMark) {
    // The tag sits on the second page's first character.
    data().saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
        std::string(kBook), std::string("唐诗"), std::string("c1"), std::string("第1章"),
        std::string("章1行15"), lineStart(1, 14));
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    EXPECT_FALSE(shownPageMarked());
    EXPECT_FALSE(screen_->pageCT()->isTag());
    tapRight();
    ASSERT_EQ(shownPageNumber(), "2/3");
    EXPECT_TRUE(shownPageMarked());
    EXPECT_TRUE(screen_->pageCT()->isTag());
    tapRight();
    ASSERT_EQ(shownPageNumber(), "3/3");
    EXPECT_FALSE(shownPageMarked());
}

// The page's background picture is the reading colour wherever no text covers it, as drawn on screen.
TEST_F(TurnPageViewControllerTest, ThePageShowsItsBackgroundPicture) {
    fnd::Defaults::standard().setString("LightValue", "600");  // full brightness, as the launch sets it
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("folia-reading-page-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(driver().screenshot(shot));
    auto image = gfx::Image::imageWithContentsOfFile(shot);
    std::filesystem::remove(shot);
    ASSERT_TRUE(image);
    gfx::Surface copy(image->size().width, image->size().height, 1);
    copy.canvas().drawImage(image, {0, 0, image->size().width, image->size().height});
    const double s = image->size().width / 320;
    for (const gfx::Point p : {gfx::Point{316, 300}, gfx::Point{5, 200}, gfx::Point{316, 60}}) {
        const gfx::Color c = copy.pixelAt(int(p.x * s), int(p.y * s));
        EXPECT_NEAR(c.r, 0xF1 / 255.0, 0.02) << p.x << "," << p.y;
        EXPECT_NEAR(c.g, 0xE9 / 255.0, 0.02) << p.x << "," << p.y;
        EXPECT_NEAR(c.b, 0xD2 / 255.0, 0.02) << p.x << "," << p.y;
    }
}

// The chapter's bookmarks are read once: pages made later are made without the database (here put out
// of reach), and a bookmark written afterwards is seen by the next page made. A jump by the slider makes
// the page and both its neighbours; a turn makes the page beyond.
TEST_F(TurnPageViewControllerTest, PageViewsUseTheChaptersBookmarksReadOnce) {
    data().saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
        std::string(kBook), std::string("唐诗"), std::string("c1"), std::string("第1章"),
        std::string("章1行15"), lineStart(1, 14));
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    const std::filesystem::path file = data().dataFilePath(), aside = file.string() + ".aside";
    std::filesystem::rename(file, aside);
    std::filesystem::create_directory(file);
    slideTo(2);
    driver().tap(gfx::Point{160, 240}), driver().advance(0.5);  // the bars away
    ASSERT_LT(screen_->topMenu()->frame().y(), 0);
    ASSERT_EQ(shownPageNumber(), "2/3");
    EXPECT_TRUE(shownPageMarked());
    const struct {
        bool forward;
        const char* page;
        bool marked;
    } turns[] = {{true, "3/3", false}, {false, "2/3", true}, {false, "1/3", false}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.page);
        t.forward ? tapRight() : tapLeft();
        ASSERT_EQ(shownPageNumber(), t.page);
        EXPECT_EQ(shownPageMarked(), t.marked);
    }
    std::filesystem::remove(file);
    std::filesystem::rename(aside, file);

    data().saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
        std::string(kBook), std::string("唐诗"), std::string("c1"), std::string("第1章"),
        std::string("章1行1"), lineStart(1, 0));
    // Back to the first page, made again after the bookmark was written.
    for (bool forward : {true, true, false, false}) forward ? tapRight() : tapLeft();
    ASSERT_EQ(shownPageNumber(), "1/3");
    EXPECT_TRUE(shownPageMarked());
}

TEST_F(TurnPageViewControllerTest, NextChapterComesFromTheCacheAndTheFollowingOneIsFetchedSilently) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(shownChapterId(), "c1");
    ASSERT_EQ(screen_->serviceArray().size(), 2u);

    tapRight();
    tapRight();
    tapRight();
    settle();
    EXPECT_EQ(shownChapterId(), "c2");
    EXPECT_EQ(shownPageNumber(), "1/3");
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{"c1", "c2", "c3"}));

    nextChapter();
    settle();
    EXPECT_EQ(shownChapterId(), "c3");
    ASSERT_TRUE(screen_->alertChapNameView());
    EXPECT_TRUE(driver().findByText("第3章"));
    driver().advance(TurnPageViewController::kChapNameSeconds);
    EXPECT_FALSE(screen_->alertChapNameView());
    EXPECT_EQ(requestedChapters().size(), 3u) << "the last chapter names no next one";

    tapRight();
    tapRight();
    EXPECT_EQ(shownPageNumber(), "3/3");
    tapRight();
    EXPECT_EQ(shownPageNumber(), "3/3");
    EXPECT_EQ(lastAlertMessage(), "当前为最后一章");
    EXPECT_EQ(requestedChapters().size(), 3u);
}

TEST_F(TurnPageViewControllerTest, TurningBackFromTheFirstPageOfTheFirstChapterGivesTheNotice) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    dragBack();
    EXPECT_EQ(shownChapterId(), "c1");
    EXPECT_EQ(shownPageNumber(), "1/3");
    EXPECT_EQ(lastAlertMessage(), "当前为第一章");
}

TEST_F(TurnPageViewControllerTest, TurningBackToAnUncachedChapterShowsItsLastPage) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c2"));
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{"c2", "c3"}));
    tapLeft();
    settle();
    EXPECT_EQ(shownChapterId(), "c1");
    EXPECT_EQ(shownPageNumber(), "3/3");
    ASSERT_FALSE(screen_->serviceArray().empty());
    EXPECT_EQ(screen_->serviceArray().front()->ChapterId(), "c1") << "a previous chapter goes to the front";
}

TEST_F(TurnPageViewControllerTest, ThePositionIsSavedWhenTheScreenLeavesAndInTheBackground) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    tapRight();
    ui::Application::shared().enterBackground();
    auto marks = bookmarks(kBook);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->type, 1);
    EXPECT_EQ(marks[0]->chapterid, "c1");
    EXPECT_EQ(marks[0]->progress, "30%");
    const int secondPageStart = screen_->lineArray()->at(14).startIndex();
    EXPECT_EQ(marks[0]->param1, secondPageStart);
    ui::Application::shared().enterForeground();

    tapRight();
    leave();
    marks = bookmarks(kBook);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->param1, screen_->lineArray()->at(28).startIndex());
    EXPECT_EQ(marks[0]->param2, int(gfx::unicode::utf16(chapterText(1)).size()) - 1);
}

// Quitting the app (the window closed, a script's end, Ctrl+C) while reading keeps the position, as
// leaving the app on the phone does.
TEST_F(TurnPageViewControllerTest, QuittingWhileReadingSavesThePosition) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    tapRight();
    ASSERT_EQ(historySnapshot(kBook), history_) << "turning a page saves nothing";
    ui::Application::shared().terminate();
    // Back to the state the app runs in, for the tests after this one.
    ui::Application::shared().enterForeground();
    const auto marks = bookmarks(kBook);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->chapterid, "c1");
    EXPECT_EQ(marks[0]->param1, screen_->lineArray()->at(14).startIndex());
}

TEST_F(TurnPageViewControllerTest, LeavingBeforeTheFirstReplySavesNothing) {
    server_.setHandler(kChapterPath, [](const FixtureRequest&) { return FixtureReply{500, ""}; });
    const std::string row = saveChapterToHistory("c1");
    showShelf();
    history_ = historySnapshot(kBook);
    ASSERT_TRUE(driver().tapText(row));
    driver().advance(0.1);
    screen_ = reader();
    ASSERT_TRUE(screen_);
    EXPECT_TRUE(alertShown("哎呀，网络好像有问题"));
    EXPECT_EQ(lastAlertMessage(), "");
    driver().advance(2);
    leave();
    EXPECT_EQ(nav_->topViewController(), shelf_);
    EXPECT_EQ(historySnapshot(kBook), history_);
}

// A chapter reply past the reply size cap ends as any failed chapter: the toast, and the page stays.
TEST_F(TurnPageViewControllerTest, AChapterReplyPastTheSizeCapFailsAndKeepsThePage) {
    auto config = OperatorConfig::current();
    config.serviceReplyMaxBytes = 20000;
    OperatorConfig::use(config);
    server_.setHandler(kChapterPath, [](const FixtureRequest& request) {
        FixtureReply reply = chapterReply(request);
        for (const auto& [k, v] : request.queryFields)
            if (k == "chapterid" && v == "c2") reply.body += std::string(60000, ' ');
        return reply;
    });
    failedReplies_ = 1;  // the silent fetch of c2
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    ASSERT_EQ(shownChapterId(), "c1");
    tapRight();
    tapRight();
    ASSERT_EQ(shownPageNumber(), "3/3");
    const size_t before = server_.requestCount();
    tapRight();
    ASSERT_TRUE(driver().waitFor([&] {
        driver().advance(0.05);
        return server_.requestCount() > before && driver().findByText("哎呀，网络好像有问题") != nullptr;
    }));
    EXPECT_FALSE(screen_->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag));
    EXPECT_EQ(shownChapterId(), "c1");
    EXPECT_EQ(shownPageNumber(), "3/3");
}

// A package row of the history that names no chapter file opens the package at its first chapter.
TEST_F(TurnPageViewControllerTest, APackageOpensAtItsFirstChapterAndSavesItsPosition) {
    installPackage("5", 1, packageEntries("5", 1, 3, 3));
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("5", "1", packageLabel(1)));
    ASSERT_NO_FATAL_FAILURE(openPackageFromHistoryOf("5", "1", "", "书包记录"));
    screen_ = reader();
    ASSERT_TRUE(screen_);
    ASSERT_TRUE(screen_->chapterItemLocal());
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "51");
    EXPECT_EQ(shownPageNumber(), "1/1");
    EXPECT_EQ(screen_->chapterItemLocal()->chapterContent(), "第1章的正文");

    nextChapter();
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "52");
    EXPECT_EQ(screen_->chapterItemLocal()->chapterContent(), "第2章的正文");

    leave();
    auto marks = bookmarks("5");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->type, 2);
    EXPECT_EQ(marks[0]->chapterid, "52.xml");
    EXPECT_EQ(marks[0]->bagid, "1");
    EXPECT_EQ(marks[0]->param1, 0);
    EXPECT_EQ(marks[0]->param2, int(std::u16string(u"第2章的正文").size()) - 1);
}

// A bookmark on chapter c3 picked in the contents' bookmark tab five times: each pick asks for the
// chapter again, and every reply joins the cache.
TEST_F(TurnPageViewControllerTest, TheChapterCacheKeepsFiveRecords) {
    server_.setHandler("/reader/bc_chapter.php", [](const FixtureRequest& r) {
        return FixtureReply{200, catalogueReply(r)};
    });
    data().saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
        std::string(kBook), std::string("唐诗"), std::string("c3"), std::string("第3章"),
        std::string("章3行1"), 0);
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    ASSERT_EQ(screen_->serviceArray().size(), 2u);
    for (int load = 0; load < 5; ++load) {
        SCOPED_TRACE(load);
        auto contents = openContents();
        ASSERT_TRUE(contents);
        driver().tap(gfx::Point{298, driver().screenRect(*contents->view()).y() + 22});  // the bookmarks
        driver().advance(0.5);
        const size_t before = server_.requestCount();
        ASSERT_TRUE(driver().tapText("章3行1"));
        driver().advance(0.6);
        ASSERT_EQ(reader(), screen_);
        ASSERT_TRUE(driver().waitFor([&] {
            driver().advance(0.05);
            return server_.requestCount() > before && screen_->currentService()->ChapterId() == "c3" &&
                   screen_->serviceArray().size() >= std::min<size_t>(3 + load, 5) &&
                   !screen_->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag);
        }));
    }
    driver().advance(0.5);
    ASSERT_EQ(screen_->serviceArray().size(), TurnPageViewController::kCacheSize);
    for (const auto& record : screen_->serviceArray()) EXPECT_EQ(record->ChapterId(), "c3");
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{"c1", "c2", "c3", "c3", "c3", "c3", "c3"}));
}

TEST_F(TurnPageViewControllerTest, OverlappingChapterNameToastsStayUntilTheLastIsDue) {
    ASSERT_NO_FATAL_FAILURE(openOnline("c1"));
    nextChapter();
    settle();
    ASSERT_TRUE(screen_->alertChapNameView());
    barsIn();
    ASSERT_TRUE(driver().tapText("上一章"));
    EXPECT_EQ(shownChapterId(), "c1");
    EXPECT_EQ(shownPageNumber(), "1/3");
    driver().advance(2);
    ASSERT_TRUE(screen_->alertChapNameView());
    EXPECT_TRUE(driver().findByText("第1章"));
    driver().advance(0.6);
    EXPECT_FALSE(screen_->alertChapNameView());
}

TEST_F(TurnPageViewControllerTest, AtTheEdgeOfAPackageWhoseNextIsMissingThePositionIsSavedFirst) {
    installPackage("5", 1, packageEntries("5", 1, 30, 60));
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("5", "1", packageLabel(1)));
    ASSERT_NO_FATAL_FAILURE(openPackage(29));
    ASSERT_TRUE(screen_->chapterItemLocal());
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "530");
    EXPECT_TRUE(bookmarks("5").empty());
    tapRight();
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "530");
    auto marks = bookmarks("5");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->chapterid, "530.xml");
}

TEST_F(TurnPageViewControllerTest, ThePackageOfTheBooksLastChapterEndsWithTheNotice) {
    installPackage("5", 1, packageEntries("5", 1, 3, 3));
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("5", "1", packageLabel(1)));
    ASSERT_NO_FATAL_FAILURE(openPackage(2));
    ASSERT_TRUE(screen_->chapterItemLocal());
    barsIn();
    ASSERT_TRUE(driver().tapText("下一章"));
    EXPECT_EQ(lastAlertMessage(), "当前为最后一章");
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "53");
    ASSERT_TRUE(driver().pressAlertButton("知道了"));
    driver().tap(gfx::Point{160, 290}), driver().advance(0.5);  // the bars away again
    tapLeft();
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "52");
    EXPECT_EQ(shownPageNumber(), "1/1");
}

// The package's store row names no author: its chapters open from the package panel, and leaving
// changes nothing in the history.
TEST_F(TurnPageViewControllerTest, APackageWithoutAuthorNeverSavesItsPosition) {
    installPackage("5", 1, packageEntries("5", 1, 3, 3), "2", "");
    ASSERT_NO_FATAL_FAILURE(openPackage(1));
    ASSERT_TRUE(screen_->chapterItemLocal());
    EXPECT_EQ(screen_->chapterItemLocal()->chapterid(), "52");
    const auto before = historySnapshot("5");
    tapRight();
    leave();
    EXPECT_EQ(nav_->topViewController(), shelf_);
    EXPECT_EQ(historySnapshot("5"), before);
}

// A package row of the history without its package number (a damaged row).
TEST_F(TurnPageViewControllerTest, APackageEntryWithoutNumberSaysTheBagIsDamagedAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(openPackageFromHistoryOf("5", "", "51.xml", "书包记录"));
    EXPECT_EQ(lastAlertMessage(), "抱歉！此书包已损坏..");
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    driver().advance(0.6);
    EXPECT_EQ(nav_->topViewController(), shelf_);
}

}  // namespace
}  // namespace folia::test
