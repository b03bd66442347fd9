// The reading screen as a reader reaches it: a row of the shelf's reading history in the tab shell
// opens it, with the status bar, tab strip and navigation bar as the shelf leaves them. Frames on the
// screen, the bars on each appearance, the popup's switches, chapter replies that are not chapters,
// saved positions, and the offers at a package's edge.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/AppDelegate.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/ScopedLogSink.h"
#include "frame/BaseViewControllerViewController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "host/Headless.h"
#include "reader/TurnDirectoryViewController.h"
#include "reader/TurnPageViewController.h"
#include "service/SingletonState.h"
#include "shelf/FileDownload2.h"
#include "shelf/MarkViewController.h"
#include "store/data.h"
#include "tests/reader/PackageFixture.h"
#include "tests/reader/ReaderInShell.h"
#include "tests/reader/ReadingBookFixture.h"
#include "tests/reader/TurnDirectoryTestFixture.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/support/DumpFile.h"
#include "tests/support/FixtureServer.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"

namespace folia::test {
namespace {

using namespace readingbook;

// These tests drive the reading screen by taps and drags, then check what can be seen from
// outside: view frames, alerts, stored rows, and requests the fixture server received. A test
// opens the reader from a history row, moves the driver's time on so that animations and replies
// can finish, and then looks. Server handlers must be in place before the step that sends the
// request. The package tests at the end add a downloaded package and turn past its last chapter,
// where an alert decides between a download, online reading and staying put.
class TurnPageViewControllerInShellTest : public ReaderInShellTest {};

TEST_F(TurnPageViewControllerInShellTest, PagesPageNumberAndBothBarsLieOnTheScreenWithTheStatusBarHidden) {
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPageNumber(), "1/3");
    // The screen and its page fill the screen, the page number at the foot, the bars out of sight.
    EXPECT_EQ(compareWithDumpFile(driver().dump(), FOLIA_SOURCE_DIR "/tests/reader/dumps/reading_page.txt"),
              "");

    // The bars come in just below the status bar and at the bottom edge, and stay there.
    tapMiddle();
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(compareWithDumpFile(driver().dump(), FOLIA_SOURCE_DIR "/tests/reader/dumps/reading_bars.txt"),
              "");
    // The bar starts at y 20, under the 20 points of the status bar, so the two do not overlap
    // when a tap brings both in.
    EXPECT_EQ(onScreen(r->topMenu()), gfx::Rect(0, 20, 320, 44));
}

TEST_F(TurnPageViewControllerInShellTest, EachAppearancePutsTheBarsAwayAlsoAfterTheContents) {
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    tapMiddle();
    // The bars must be out before the contents open. Otherwise the hidden frames expected after
    // the return would hold even if the reappearing screen had done nothing.
    ASSERT_EQ(r->topMenu()->frame(), gfx::Rect(0, 20, 320, 44));
    ASSERT_TRUE(driver().tap(r->topMenu()->subviews()[3]));  // the contents button
    driver().advance(1);
    auto contents = std::dynamic_pointer_cast<TurnDirectoryViewController>(nav_->topViewController());
    ASSERT_TRUE(contents);
    // The contents show the status bar, so their view begins at 20 and is 460 high, which ends at
    // the screen's 480.
    EXPECT_EQ(onScreen(contents->view()), gfx::Rect(0, 20, 320, 460));
    driver().advance(1);
    driver().tap(gfx::Point{22, 42});  // its back button, below the status bar
    driver().advance(1);
    // The same object must be back on top, so this appearance is a second one of the existing
    // screen and not the first one of a new screen.
    ASSERT_EQ(reader(), r);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    // Put away means parked just outside the 480-point screen: the 44-point top bar at y -44 ends
    // at 0, and the bottom bar begins at 480.
    EXPECT_EQ(r->topMenu()->frame(), gfx::Rect(0, -44, 320, 44));
    EXPECT_EQ(r->bottomMenu()->frame(), gfx::Rect(0, 480, 320, 44));
    // The contents left room for the status bar. With it hidden again the reader must take back
    // the full height, or a 20-point strip would stay uncovered.
    EXPECT_EQ(onScreen(r->view()), gfx::Rect(0, 0, 320, 480));
}

TEST_F(TurnPageViewControllerInShellTest, ThePopupHoldsTheTwoSlideSwitchesWithTheirCaptionsAndPictures) {
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    tapMiddle();
    ASSERT_TRUE(driver().tap(r->topMenu()->subviews()[2]));  // the settings button
    driver().advance(0.5);
    // The switches are fetched after the settings tap and half a second of driver time, so the
    // popup has been opened and laid out when they are examined.
    auto light = r->lightSwitch();
    auto theme = r->themeSwitch();
    ASSERT_TRUE(light && theme);
    EXPECT_EQ(light->superview(), r->cMenu());
    // The popup as laid out: both switches with their captions, backgrounds and thumbs; day: the theme
    // thumb lies under "白天"; off: the light thumb covers "开启".
    EXPECT_EQ(compareWithDumpFile(driver().dump(), FOLIA_SOURCE_DIR "/tests/reader/dumps/reading_popup.txt"),
              "");
    EXPECT_EQ(theme->labelDay()->textColor(), gfx::Color::rgb255(137, 137, 137));
    EXPECT_TRUE(driver().isOnScreen(*theme->labelDay()));

    // A tap slides the thumb and keeps the setting through the screen.
    ASSERT_TRUE(driver().tap(light));
    driver().advance(0.5);
    EXPECT_EQ(light->light(), UILightSwitch::kOn);
    // Thumb frames are relative to their switch. On puts the light thumb at the right, from 35.75
    // to 82.25, while night puts the theme thumb at the left, from 2.25 to 40.25, so the two slide
    // in opposite directions here.
    EXPECT_EQ(light->thumb()->frame(), gfx::Rect(35.75, 2.75, 46.5, 23.5));
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("isallday").value_or(""), "1");
    // Turning the light on has two effects, the stored setting and the idle timer. Checking both
    // catches a change that saves the choice but lets the device still go to sleep.
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    ASSERT_TRUE(driver().tap(theme));
    driver().advance(0.5);
    EXPECT_EQ(theme->theme(), UIThemeSwitch::kNight);
    EXPECT_EQ(theme->thumb()->frame(), gfx::Rect(2.25, 2.5, 38, 24));
    EXPECT_EQ(theme->image(), gfx::Image::named("switchBg_night.png"));
    // The theme tap must also reach the light switch, whose own state did not change: both
    // backgrounds turn to the night picture together.
    EXPECT_EQ(light->image(), gfx::Image::named("switchBg_night.png"));
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("theme").value_or(""), "night");
}

TEST_F(TurnPageViewControllerInShellTest, AChapterReplyThatIsNotAChapterFailsWithTheNetworkPanel) {
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->currentService()->ChapterId(), "c1");
    FixtureRequest askC2;
    askC2.queryFields = {{"chapterid", "c2"}};
    // The broken body is cut from a real reply, so it begins as valid chapter XML and ends
    // halfway. That tests the parser on a partial document, unlike the first case, which has no
    // XML at all.
    const std::string goodC2 = chapterReply(askC2).body;
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"not XML", "Service Unavailable"},
        {"cut short", goodC2.substr(0, goodC2.size() / 2)},
        {"without content",
         "<Chapter isread=\"1\"><ChapterId>c2</ChapterId><ChapterName>第2章</ChapterName>"
         "</Chapter>"},
        {"empty content",
         "<Chapter isread=\"1\"><ChapterId>c2</ChapterId><ChapterContent></ChapterContent>"
         "</Chapter>"},
    };
    // The prefetched c2 is in the cache; c3, picked in the contents, is asked for with the bad reply.
    server_.setHandler("/reader/bc_chapter.php", [](const FixtureRequest& r) {
        return FixtureReply{200, catalogueReply(r)};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case puts its own handler in place of the last. It refers to an element of cases,
        // which outlives the loop, so the reference stays good while later requests come in.
        server_.setHandler(kChapterPath, [&](const FixtureRequest& request) {
            // The bad body goes to c3 alone. Other chapters still get proper replies, so a failure
            // seen here comes from the chapter that was picked.
            for (const auto& [k, v] : request.queryFields)
                if (k == "chapterid" && v == "c3") return FixtureReply{200, c.body};
            return chapterReply(request);
        });
        // The state is taken anew for each case and compared after the failure. The current
        // service must be the same object and the cache the same size, so a bad reply neither
        // replaces the chapter being read nor leaves an entry behind.
        auto before = r->currentService();
        const size_t cached = r->serviceArray().size();
        ASSERT_TRUE(openContents());
        ASSERT_TRUE(driver().tapText("第3章"));
        ASSERT_TRUE(alertShown("哎呀，网络好像有问题"));
        ASSERT_EQ(reader(), r);
        EXPECT_EQ(r->currentService(), before);
        EXPECT_EQ(r->serviceArray().size(), cached);
        EXPECT_EQ(shownPageNumber(), "1/3");
        // Time passes between cases so that one case's panel can go before the next case looks for
        // its own with the same text.
        driver().advance(3);
    }
}

TEST_F(TurnPageViewControllerInShellTest,
       TheOnlinePositionIsSavedWhenTheReplyCarriedEveryValueAnEmptyCoverIncluded) {
    server_.setHandler(kChapterPath, [](const FixtureRequest& request) {
        FixtureReply reply = chapterReply(request);
        const std::string full = "<ImageUrl>http://127.0.0.1/c.jpg</ImageUrl>";
        // The search text is the whole element, so a reply that lacks it passes through unchanged
        // instead of being edited at a wrong place.
        if (const size_t at = reply.body.find(full); at != std::string::npos)
            reply.body.replace(at, full.size(), "<ImageUrl></ImageUrl>");
        return reply;
    });
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    // A drag of 280 points to the left turns one page forward, from 1/3 to 2/3.
    driver().drag({300, 240}, {20, 240}, 0.3);
    driver().advance(1);
    ASSERT_EQ(shownPageNumber(), "2/3");
    driver().tap(gfx::Point{160, 240});  // menu
    driver().advance(0.5);
    ASSERT_TRUE(driver().tap(r->topMenu()->subviews()[0]));  // back
    driver().advance(1);
    auto saved = data().checkBookmarkOfBookidAndTypeFromFunc(std::string(kBook), 1, "test");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->param1, lineStart(1, 14));

    // A reply without the cover element saves nothing: the row keeps page 2 after a visit to page 3.
    server_.setHandler(kChapterPath, [](const FixtureRequest& request) {
        FixtureReply reply = chapterReply(request);
        const std::string full = "<ImageUrl>http://127.0.0.1/c.jpg</ImageUrl>";
        if (const size_t at = reply.body.find(full); at != std::string::npos)
            reply.body.erase(at, full.size());
        return reply;
    });
    driver().advance(1);
    // The count of chapter requests is noted before the tap, so the requests of this second visit
    // can be told from those of the first.
    requestsBefore_ = chapterRequests();
    ASSERT_TRUE(driver().tapText("第1章"));
    settle();
    // The second visit must build a new screen, so page 2 below comes from the stored row and not
    // from a screen kept in memory. As r still holds the first one, the new screen cannot share
    // its address.
    ASSERT_NE(reader(), r);
    ASSERT_EQ(shownPageNumber(), "2/3");
    driver().drag({300, 240}, {20, 240}, 0.3);
    driver().advance(1);
    ASSERT_EQ(shownPageNumber(), "3/3");
    driver().tap(gfx::Point{160, 240});
    driver().advance(0.5);
    ASSERT_TRUE(driver().tap(reader()->topMenu()->subviews()[0]));
    driver().advance(1);
    auto again = data().checkBookmarkOfBookidAndTypeFromFunc(std::string(kBook), 1, "test");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->param1, lineStart(1, 14));
}

// A position of 500 against 100 is five times the whole, so both ways of finding the page land
// beyond the text. The result has to be held to the last of the three pages.
TEST_F(TurnPageViewControllerInShellTest, ASavedPositionPastTheEndOfItsChapterOpensTheLastPage) {
    // By proportion (the chapter changed length) and by character index.
    openOnlineFromHistory(500, 100);
    ASSERT_TRUE(reader());
    EXPECT_EQ(shownPageNumber(), "3/3");
}

TEST_F(TurnPageViewControllerInShellTest, TheCoverButtonWithoutACoverPageBelowOnlyShowsTheStatusBar) {
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    tapMiddle();
    // The tap on the page has already brought the status bar in. It is hidden again here so that
    // the check below sees the cover button's own effect.
    ui::Application::shared().setStatusBarHidden(true);
    // An unchanged depth, together with the same reader on top, rules out both a pushed and a
    // popped screen.
    const size_t depth = nav_->viewControllers().size();
    ASSERT_TRUE(driver().tap(r->topMenu()->subviews()[1]));  // "封面"
    driver().advance(1);
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(nav_->viewControllers().size(), depth);
    EXPECT_EQ(reader(), r);
    EXPECT_TRUE(ui::AlertView::openAlerts().empty());
}

TEST_F(TurnPageViewControllerInShellTest, TheCoverButtonOpensTheCoverPageTheMakerBuilds) {
    std::vector<screen::CoverPage> asked;
    auto cover = ui::make<ui::ViewController>();
    // The maker records the request and hands back a plain controller known to the test, so what
    // was asked and what was shown can be checked separately.
    ScreenRegistry::install<screen::CoverPage>([&](const screen::CoverPage& request) {
        asked.push_back(request);
        return cover;
    });
    openOnlineFromHistory();
    auto r = reader();
    ASSERT_TRUE(r);
    tapMiddle();
    ASSERT_TRUE(driver().tap(r->topMenu()->subviews()[1]));
    driver().advance(1);
    // The maker refers to this test's local variables, so it is taken out as soon as the tap has
    // been handled and before the checks that may return early.
    ScreenRegistry::reset();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].isLocal);
    EXPECT_EQ(asked[0].bookId, kBook);
    EXPECT_EQ(asked[0].bookName, "唐诗");
    EXPECT_EQ(nav_->topViewController(), cover);
}

// Package 3 of book 77 (chapters 61 to 90 of 120) on the device, read from its last chapter.
class TurnPageViewControllerPackageEdgeTest : public TurnPageViewControllerInShellTest {
protected:
    // A package's chapters follow from its number: with 30 to a package, package 3 runs from 2 *
    // 30 + 1 = 61 to 90. A fatal failure in here keeps the test body from running, so no test
    // starts without its unpacked package.
    void SetUp() override {
        installPackage(kBook, 3, packageEntries(kBook, 3, 30, 120));
        // Unpacked, as the shelf's package panel leaves it.
        ASSERT_TRUE(
            ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt(kBook, "3", packageLabel(3)));
        // The download reply is held back, so a download that a test starts is still under way
        // when its row and the queue are examined. An immediate empty reply could change both
        // first.
        server_.setHandler(kDownloadPath, [](const FixtureRequest&) {
            FixtureReply reply{200, ""};
            reply.delay = 30;
            return reply;
        });
    }

    // Chapter 90 is the last of the package, so one forward drag from where it opens runs off the
    // package's edge. What appears then depends on how package 4 is recorded: not at all, or with
    // a failed download.
    void crossForward() {
        openPackageFromHistory(3, "7790.xml", "第90章");
        driver().drag({300, 240}, {20, 240}, 0.3);
        driver().advance(1);
    }

    // Tests compare the whole list with a single message, so a second alert stacked on the
    // expected one fails them too.
    std::vector<std::string> openAlertMessages() const {
        std::vector<std::string> out;
        for (const auto& alert : ui::AlertView::openAlerts()) out.push_back(alert->message());
        return out;
    }

    // Collects one value for each download request, in the order received. Repeated requests show
    // up as repeated values, so comparing the list also proves that the download was asked for
    // once.
    std::vector<std::string> downloadZids() const {
        std::vector<std::string> out;
        for (const auto& request : server_.requests())
            if (request.path == kDownloadPath)
                for (const auto& [k, v] : request.queryFields)
                    if (k == "zid") out.push_back(v);
        return out;
    }

    // The shelf is back on top of its tab, opened on the downloads.
    void expectShelfOnDownloads() {
        EXPECT_EQ(app_->chose(), 1);
        EXPECT_EQ(shell_->selectedViewController(), nav_);
        EXPECT_EQ(nav_->topViewController(), shelf_);
    }
};

TEST_F(TurnPageViewControllerPackageEdgeTest, AMissingNextPackageIsOfferedAndDownloadingItOpensTheShelf) {
    crossForward();
    ASSERT_EQ(openAlertMessages(), std::vector<std::string>{"没有找到新书包，您想？"});
    ASSERT_EQ(ui::AlertView::openAlerts()[0]->tag(), TurnPageViewController::kNextMissingTag);
    // Type 2 is the row for reading from a package, apart from the online row of type 1. It is
    // already stored while the alert is still open, whatever the reader then chooses.
    auto saved = data().checkBookmarkOfBookidAndTypeFromFunc(std::string(kBook), 2, "test");
    ASSERT_TRUE(saved);
    // The row keeps the file name with its ending, while the open screen's chapter item carries
    // the bare id, 7790. The two forms must not be mixed up when comparing.
    EXPECT_EQ(saved->chapterid.value_or(""), "7790.xml");
    ASSERT_TRUE(driver().pressAlertButton("下载该包"));
    driver().advance(1);
    // The request arrives at a moment the test cannot fix, so it is polled for, with the driver's
    // time moving on 0.05 at each try.
    ASSERT_TRUE(driver().waitFor([&] {
        driver().advance(0.05);
        return !downloadZids().empty();
    }));
    // The package is asked for by its first chapter and not by its number: package 4 starts at 3 *
    // 30 + 1 = 91, which agrees with the label of the row below.
    EXPECT_EQ(downloadZids(), std::vector<std::string>{"91"});
    auto row = data().getDataFromBookBagOfBookidBagid(std::string(kBook), std::string("4"));
    EXPECT_EQ(row->bagname().value_or(""), "第91-120章");
    // State 0 marks a package recorded for download that has not finished. The row must exist this
    // early, as the shelf opens on the downloads while the reply is still pending.
    EXPECT_EQ(row->state().value_or(""), "0");
    ASSERT_EQ(app_->queue().size(), 1u);
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    expectShelfOnDownloads();
}

TEST_F(TurnPageViewControllerPackageEdgeTest, AtTheQuotaTheOldestPackageMakesRoomOnContinue) {
    // Nine packages of another book join the one from the set-up, ten in all, which is enough to
    // reach the quota. They hold one chapter each to keep them small, and going in later makes
    // them newer than package 3.
    for (int n = 1; n <= 9; ++n) installPackage("55", n, packageEntries("55", n, 1, 300));
    crossForward();
    ASSERT_TRUE(driver().pressAlertButton("下载该包"));
    driver().advance(0.5);
    ASSERT_EQ(openAlertMessages(), std::vector<std::string>{"空间不足！下载将替换最旧书包，是否继续？"});
    ASSERT_TRUE(driver().pressAlertButton("返回"));
    driver().advance(0.5);
    // Declining must leave everything as it was: nothing queued, nothing evicted, and the reader
    // still at the chapter from which the edge was crossed.
    EXPECT_TRUE(app_->queue().empty());
    EXPECT_EQ(reader()->chapterItemLocal()->chapterid(), "7790");

    // The same drag brings the offer up again, so a refusal does not use it up.
    driver().drag({300, 240}, {20, 240}, 0.3);
    driver().advance(1);
    ASSERT_TRUE(driver().pressAlertButton("下载该包"));
    driver().advance(0.5);
    ASSERT_TRUE(driver().pressAlertButton("继续"));
    driver().advance(1);
    // The oldest (book 77's package 3 went in first) is evicted, package 4 recorded and queued.
    EXPECT_EQ(data().isOfBookidBagid(std::string(kBook), std::string("3")), 6);
    // The package evicted is the one being read, so the reader cannot stay on it. That is why
    // accepting ends on the shelf, with package 4 in state 0.
    EXPECT_EQ(
        data().getDataFromBookBagOfBookidBagid(std::string(kBook), std::string("4"))->state().value_or(""),
        "0");
    EXPECT_EQ(app_->queue().size(), 1u);
    expectShelfOnDownloads();
}

TEST_F(TurnPageViewControllerPackageEdgeTest, AFailedNextPackageIsOfferedAgainAndConfirmingQueuesItAgain) {
    // The last argument records package 4 in state 3, a failed download. The row exists, so the
    // edge offers a retry instead of treating the package as missing.
    installPackage(kBook, 4, packageEntries(kBook, 4, 30, 120), "3");
    crossForward();
    ASSERT_EQ(openAlertMessages(), std::vector<std::string>{"下一包下载失败，要重新下载吗？"});
    EXPECT_EQ(ui::AlertView::openAlerts()[0]->tag(), 3 + 20001);
    ASSERT_TRUE(driver().pressAlertButton("取消"));
    driver().advance(0.5);
    EXPECT_TRUE(app_->queue().empty());
    driver().drag({300, 240}, {20, 240}, 0.3);
    driver().advance(1);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    driver().advance(1);
    // The retry reuses the failed row, which goes from state 3 back to 0, and one entry joins the
    // queue.
    EXPECT_EQ(
        data().getDataFromBookBagOfBookidBagid(std::string(kBook), std::string("4"))->state().value_or(""),
        "0");
    EXPECT_EQ(app_->queue().size(), 1u);
    expectShelfOnDownloads();
}

TEST_F(TurnPageViewControllerPackageEdgeTest, ReadingOnlineAtAMissingPackageRequestsTheNeighbourChapter) {
    crossForward();
    ASSERT_TRUE(driver().pressAlertButton("在线阅读"));
    // Reading from the package on the device sends no chapter request, so the first one counted
    // here belongs to the choice of reading online.
    ASSERT_TRUE(driver().waitFor([&] {
        driver().advance(0.05);
        return chapterRequests() > 0;
    }));
    auto request = server_.lastRequest();
    std::map<std::string, std::string> fields(request.queryFields.begin(), request.queryFields.end());
    EXPECT_EQ(fields["bookId"], kBook);
    // The neighbour follows 7790 and is asked for by its bare id, without the file ending used in
    // the package.
    EXPECT_EQ(fields["chapterid"], "7791");
    EXPECT_EQ(fields["fr_read_type"], "5");
    // Reading online is an alternative to the download, so choosing it must leave the queue empty.
    EXPECT_TRUE(app_->queue().empty());
}

}  // namespace
}  // namespace folia::test
