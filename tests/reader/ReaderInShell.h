#pragma once
// The reading screen as a reader reaches it: the shelf of the application delegate in the tab shell, a
// row of its reading history saved by the test and tapped, the fixture book's chapters served on
// loopback and the manual clock. Waiting helpers see every chapter asked for arrive.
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

namespace folia::test {

constexpr const char* kDownloadPath = "/reader/bc_chapter_download.php";

using namespace readingbook;

class ReaderInShellTest : public ::testing::Test {
protected:
    ReaderInShellTest() {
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

    // The shelf in the shell, as the main screen shows it: the status bar is shown.
    void showShelf() {
        std::tie(window_, shelf_, nav_, shell_) = folia::test::showShelf(*app_);
        ui::Application::shared().setStatusBarHidden(false);
        driver().advance(0.5);
    }

    // Saves an online position in chapter cN of the fixture book to the reading history; answers the
    // name its row shows ("第N章").
    std::string saveChapterToHistory(const std::string& chapter, int param1 = 0, int param2 = 0) {
        const std::string name = "第" + chapter.substr(1) + "章";
        data()
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                std::string(kBook), std::string("唐诗"), chapter, name, std::string("李白"), std::string(""),
                std::string(""), std::string("30%"), param1, param2, "test");
        return name;
    }

    // Saves an online position in chapter c1 of the fixture book, shows the shelf and taps its row.
    void openOnlineFromHistory(int param1 = 0, int param2 = 0) {
        openChapterFromHistory("c1", param1, param2);
    }

    // The same for chapter cN ("第N章").
    void openChapterFromHistory(const std::string& chapter, int param1 = 0, int param2 = 0) {
        const std::string name = saveChapterToHistory(chapter, param1, param2);
        showShelf();
        requestsBefore_ = chapterRequests();
        ASSERT_TRUE(driver().tapText(name));
        driver().advance(0.5);
        ASSERT_TRUE(reader()) << driver().dump();
        settle();
    }

    // A package bookmark at the given chapter file of package n of book 77, then its row tapped.
    void openPackageFromHistory(int n, const std::string& file, const std::string& name) {
        data()
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                std::string(kBook), std::string("唐诗"), file, name, std::string("李白"), std::to_string(n),
                0, 0, "test");
        showShelf();
        ASSERT_TRUE(driver().tapText(name));
        driver().advance(1);
        ASSERT_TRUE(reader());
    }

    std::shared_ptr<TurnPageViewController> reader() const {
        return std::dynamic_pointer_cast<TurnPageViewController>(nav_->topViewController());
    }

    // Waits until every chapter asked for so far has arrived (each reply joins the cache) and the
    // wheel is gone.
    void settle() {
        driver().advance(0.5);
        ASSERT_TRUE(driver().waitFor([&] {
            driver().advance(0.05);
            auto r = reader();
            return r && !r->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag) &&
                   r->serviceArray().size() >= chapterRequests() - requestsBefore_ && nextChapterIn(*r);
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
};

}  // namespace folia::test
