#pragma once
// The reading screen as a reader reaches it: the shelf of the application delegate in the tab shell, a
// row of its reading history saved by the test and tapped (or a chapter of a downloaded package picked
// on the shelf's package panel), the fixture book's chapters served on loopback and the manual clock.
// Waiting helpers see every chapter asked for arrive; the contents open through the reader's top bar.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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
#include "tests/reader/ReadingBookFixture.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/support/FixtureServer.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UICustomButton.h"

namespace folia::test {

constexpr const char* kDownloadPath = "/reader/bc_chapter_download.php";

using namespace readingbook;

class ReaderInShellTest : public ::testing::Test {
protected:
    explicit ReaderInShellTest(host::HeadlessOptions options = {}) : headless_(options) {
        env_.pointAt(server_.port());
        server_.setHandler(kChapterPath, chapterReply);
        server_.setHandler(kDownloadPath, [](const FixtureRequest&) { return FixtureReply{404, ""}; });
        setReaderDefaults();
        auto& defaults = fnd::Defaults::standard();
        defaults.setString("markLeader", "1");
        defaults.setString("bagLeader", "1");
        defaults.setString("LightValue", "600");
        defaults.setString("theme", "day");
        defaults.setString("isallday", "0");
        data().initDataBase_fromFunc("ReadingInShellTest");
        ui::Application::shared().setDelegate(app_);
    }

    ~ReaderInShellTest() override {
        for (const auto& alert : ui::AlertView::openAlerts())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        for (const auto& entry : app_->queue())
            if (auto download = std::dynamic_pointer_cast<FileDownload2>(entry)) download->stopDownload();
        app_->queue().clear();
        SingletonState::sharedStateInstance().setRootTabBarController(nullptr);
        ScreenRegistry::reset();
        ui::Application::shared().reset();
    }

    host::Driver& driver() { return headless_.driver(); }

    // The shelf in the shell, as the main screen shows it: the status bar is shown, and the shell is
    // the application's own (the reading screen hides its tab strip through it).
    void showShelf() {
        std::tie(window_, shelf_, nav_, shell_) = folia::test::showShelf(*app_);
        app_->setTabbarController(shell_);
        ui::Application::shared().setStatusBarHidden(false);
        driver().advance(0.5);
    }

    // Saves an online position in chapter cN of the fixture book to the reading history; answers the
    // name its row shows ("第N章").
    std::string saveChapterToHistory(const std::string& chapter, int param1 = 0, int param2 = 0) {
        const std::string name = "第" + chapter.substr(1) + "章";
        saveOnlineToHistory(kBook, chapter, name, param1, param2);
        return name;
    }

    // Saves an online position in a chapter of any book, its row showing `name`.
    static void saveOnlineToHistory(const std::string& book, const std::string& chapter,
                                    const std::string& name, int param1 = 0, int param2 = 0) {
        data()
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                book, std::string("唐诗"), chapter, name, std::string("李白"), std::string(""),
                std::string(""), std::string("30%"), param1, param2, "test");
    }

    // Taps the shelf's history row showing `name` and waits for the chapter it opens to arrive.
    void openFromShelfRow(const std::string& name) {
        requestsBefore_ = chapterRequests();
        ASSERT_TRUE(driver().tapText(name)) << driver().dump();
        driver().advance(0.5);
        ASSERT_TRUE(reader()) << driver().dump();
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    // Saves an online position in chapter c1 of the fixture book, shows the shelf and taps its row.
    void openOnlineFromHistory(int param1 = 0, int param2 = 0) {
        ASSERT_NO_FATAL_FAILURE(openChapterFromHistory("c1", param1, param2));
    }

    // The same for chapter cN ("第N章").
    void openChapterFromHistory(const std::string& chapter, int param1 = 0, int param2 = 0) {
        const std::string name = saveChapterToHistory(chapter, param1, param2);
        showShelf();
        ASSERT_NO_FATAL_FAILURE(openFromShelfRow(name));
    }

    // A package bookmark at the given chapter file of package n of book 77, then its row tapped.
    void openPackageFromHistory(int n, const std::string& file, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(openPackageFromHistoryOf(kBook, std::to_string(n), file, name));
    }

    // The same for any book and package number (an empty one as a damaged row has it), with the
    // author the row names.
    void openPackageFromHistoryOf(const std::string& book, const std::string& bagid, const std::string& file,
                                  const std::string& name, const std::string& author = "李白") {
        data()
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                book, std::string("唐诗"), file, name, author, bagid, 0, 0, "test");
        showShelf();
        ASSERT_TRUE(driver().tapText(name)) << driver().dump();
        driver().advance(1);
        ASSERT_TRUE(reader());
    }

    // The shelf on its "下载管理" segment, the first package of its grid tapped (its chapter panel
    // slides in) and the panel's chapter row `row` tapped, the list dragged up until the row shows.
    void openPackageFromPanel(size_t row) {
        showShelf();
        ASSERT_TRUE(driver().tapText("下载管理"));
        driver().advance(0.5);
        ASSERT_FALSE(shelf_->packageCells().empty());
        std::shared_ptr<UICustomButton> package;
        for (auto& sub : shelf_->packageCells()[0][0]->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<UICustomButton>(sub)) package = button;
        ASSERT_TRUE(package);
        ASSERT_TRUE(driver().tap(package));
        driver().advance(0.6);
        ASSERT_LT(row, shelf_->chapterCells().size());
        auto cell = shelf_->chapterCells()[row];
        for (int drags = 0; drags < 20 && !(cell->window() && driver().isOnScreen(*cell)); ++drags) {
            const gfx::Rect list = driver().screenRect(*shelf_->dirTable());
            driver().drag({list.center().x, list.maxY() - 40}, {list.center().x, list.maxY() - 240}, 0.5);
            driver().advance(2);
        }
        ASSERT_TRUE(driver().tap(cell));
        driver().advance(0.5);
        ASSERT_TRUE(reader()) << driver().dump();
    }

    // The top bar's contents button, the bars brought in first; answers the contents screen once its
    // first catalogue reply (online) is in.
    std::shared_ptr<TurnDirectoryViewController> openContents() {
        auto r = reader();
        if (!r) return nullptr;
        if (r->topMenu()->frame().y() < 0) {
            driver().tap(gfx::Point{160, 290});
            driver().advance(0.5);
        }
        const size_t before = server_.requestCount();
        if (!driver().tap(r->topMenu()->subviews()[3])) return nullptr;
        // Taken as soon as it is pushed: a package contents that cannot be read leaves again at once.
        auto contents = std::dynamic_pointer_cast<TurnDirectoryViewController>(nav_->topViewController());
        for (int step = 0; !contents && step < 20; ++step) {
            driver().advance(0.05);
            contents = std::dynamic_pointer_cast<TurnDirectoryViewController>(nav_->topViewController());
        }
        if (!contents) return nullptr;
        driver().advance(0.6);
        if (!r->isLocal()) waitForReply(before, contents);
        return contents;
    }

    // Waits until a request after the first `before` has been answered and handled by the screen.
    void waitForReply(size_t before, const std::shared_ptr<ui::ViewController>& screen) {
        ASSERT_TRUE(driver().waitFor([&] {
            driver().advance(0.05);
            return server_.requestCount() > before;
        }));
        ASSERT_TRUE(driver().waitFor([&] {
            driver().advance(0.05);
            return !screen->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag);
        }));
    }

    // The chapter ids the reader asked for after the first `from` chapter requests.
    std::vector<std::string> chaptersAskedSince(size_t from) const {
        std::vector<std::string> ids;
        size_t n = 0;
        for (const auto& request : server_.requests()) {
            if (request.path != kChapterPath || n++ < from) continue;
            for (const auto& [k, v] : request.queryFields)
                if (k == "chapterid") ids.push_back(v);
        }
        return ids;
    }

    // What the store holds of a book's reading history, row by row, for comparing before and after.
    static std::vector<std::string> historySnapshot(const std::string& book) {
        std::vector<std::string> rows;
        for (const auto& m : data().getAllBookMarkOfBookidFromFunc(book, "test"))
            rows.push_back(std::to_string(m->type) + "|" + m->chapterid.value_or("") + "|" +
                           m->chaptername.value_or("") + "|" + m->createtime.value_or("") + "|" +
                           m->bagid.value_or("") + "|" + m->author.value_or("") + "|" +
                           std::to_string(m->param1) + "|" + std::to_string(m->param2));
        return rows;
    }

    std::shared_ptr<TurnPageViewController> reader() const {
        return std::dynamic_pointer_cast<TurnPageViewController>(nav_->topViewController());
    }

    // Waits until every chapter asked for so far has arrived (each reply joins the cache, but for the
    // failedReplies_ that a test expects to fail) and the wheel is gone.
    void settle() {
        driver().advance(0.5);
        ASSERT_TRUE(driver().waitFor([&] {
            driver().advance(0.05);
            auto r = reader();
            return r && !r->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag) &&
                   r->serviceArray().size() + failedReplies_ >= chapterRequests() - requestsBefore_ &&
                   (failedReplies_ > 0 || nextChapterIn(*r));
        }));
        driver().advance(0.5);
    }

    // The shown chapter's next one has arrived too: its silent fetch may not have reached the server yet
    // when the first reply is shown.
    static bool nextChapterIn(const TurnPageViewController& r) {
        const auto& shown = r.currentService();
        if (!shown || shown->NextChapterId().empty()) return true;
        for (const auto& record : r.serviceArray())
            if (record->ChapterId() == shown->NextChapterId()) return true;
        return false;
    }

    size_t chapterRequests() const {
        size_t n = 0;
        for (const auto& request : server_.requests())
            if (request.path == kChapterPath) ++n;
        return n;
    }

    // Waits for an alert with that title or message.
    bool alertShown(const std::string& text) {
        return driver().waitFor([&] {
            driver().advance(0.05);
            for (const auto& alert : ui::AlertView::openAlerts())
                if (alert->title() == text || alert->message() == text) return true;
            return driver().findByText(text) != nullptr;
        });
    }

    gfx::Rect onScreen(const std::shared_ptr<ui::View>& v) const {
        const gfx::Point o = v->convertPointToView({0, 0}, nullptr);
        return {o.x, o.y, v->frame().width(), v->frame().height()};
    }

    std::shared_ptr<ui::View> shownPage() const {
        for (const auto& container : reader()->pageCT()->viewArray())
            if (container->frame().origin.x == 0 && !container->subviews().empty())
                return container->subviews().front();
        return nullptr;
    }

    std::string shownPageNumber() const {
        auto page = shownPage();
        if (!page) return "";
        for (const auto& sub : page->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
                if (label->text().find('/') != std::string::npos) return label->text();
        return "";
    }

    void tapMiddle() {
        driver().tap(gfx::Point{160, 240});
        driver().advance(0.5);
    }

    fnd::ScopedLogSink quiet_{[](fnd::LogLevel, std::string_view) {}};
    ServiceTestEnv env_;
    FixtureServer server_;
    host::Headless headless_;
    std::shared_ptr<AppDelegate> app_ = std::make_shared<AppDelegate>();
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<MarkViewController> shelf_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<BCTabBarController> shell_;
    size_t requestsBefore_ = 0;
    size_t failedReplies_ = 0;
};

}  // namespace folia::test
