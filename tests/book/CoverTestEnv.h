#pragma once
// What the cover page's screen tests stand on: the service environment pointed at a fixture server that
// answers the cover, follow, collect, catalogue, package and book-list calls from editable texts; a
// fresh store; the headless host on the manual clock; and the shelf on screen inside the tab shell,
// from whose followed books the cover page is opened as the reader opens it.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "book/DetailViewController.h"
#include "foundation/Log.h"
#include "foundation/ScopedLogSink.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "host/Headless.h"
#include "reader/TurnPageViewController.h"
#include "service/SingletonState.h"
#include "shelf/FileDownload2.h"
#include "shelf/HistoryBooksViewController.h"
#include "shelf/MarkViewController.h"
#include "store/data.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

namespace folia::test {

// 2025-12-18 12:00:00 in Shanghai.
constexpr double kNoon = 1766030400.0;

// A reply text that the test thread sets and the server's thread reads.
class SharedText {
public:
    SharedText(std::string text = {}) : text_(std::move(text)) {}
    SharedText(const char* text) : text_(text) {}
    SharedText& operator=(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
        return *this;
    }
    SharedText& operator=(const char* text) { return *this = std::string(text); }
    std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

inline std::string field(const FixtureRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.queryFields)
        if (key == name) return value;
    return "";
}

class CoverTest : public ::testing::Test {
protected:
    CoverTest() : headless(host::HeadlessOptions{.wallStart = kNoon}) {
        env.pointAt(server.port());
        data store;
        store.initDataBase_fromFunc("CoverTest");
        ui::Application::shared().setDelegate(app);
        AppDelegate::installScreenHandoffs();
        // The screens the cover page hands on to open only where a test installs its own.
        ScreenRegistry::install<screen::AuthorWorks>(nullptr);
        ScreenRegistry::install<screen::SourcePage>(nullptr);
        ScreenRegistry::install<screen::TagSearch>(nullptr);
        ScreenRegistry::install<screen::CommentList>(nullptr);
        ScreenRegistry::install<screen::CommentEditor>(nullptr);
        server.setHandler("/reader/bc_cover.php",
                          [this](const FixtureRequest&) { return reply(coverReply); });
        server.setHandler("/reader/bc_reader_update_remind.php", [this](const FixtureRequest& request) {
            const std::string act = field(request, "act");
            if (act == "list") return reply(listReply);
            if (act == "add") return reply(followReply);
            if (act == "minus") return reply(unfollowReply);
            return reply(seenReply);
        });
        server.setHandler("/reader/bc_user_collection.php", [this](const FixtureRequest& request) {
            return reply(field(request, "action") == "plus" ? collectReply : uncollectReply);
        });
        server.setHandler("/reader/bc_chapter.php", [this](const FixtureRequest& request) {
            return reply(catalogueOf(field(request, "vid") + "/" + field(request, "pageIndex")));
        });
        server.setHandler("/reader/bc_down_chapters.php",
                          [this](const FixtureRequest&) { return reply(packagesReply); });
        server.setHandler("/reader/bc_yelist.php", [this](const FixtureRequest& request) {
            return reply(field(request, "act") == "info" ? listInfoReply : bookListsReply);
        });
    }

    ~CoverTest() override {
        // The server's handlers read the reply texts below, which go before the server does.
        server.stop();
        ScreenRegistry::reset();
        SingletonState::sharedStateInstance().setRootTabBarController(nullptr);
        for (auto& queued : app->queue())
            if (auto download = std::dynamic_pointer_cast<FileDownload2>(queued)) download->stopDownload();
        app->queue().clear();
        ui::AlertView::dismissAll();
        ui::Application::shared().reset();
    }

    // The catalogue reply of "vid/page" ("/1" is the first page without a volume).
    void setCatalogue(const std::string& key, std::string text) {
        std::lock_guard lock(catalogueMutex);
        catalogue[key] = std::move(text);
    }
    std::string catalogueOf(const std::string& key) {
        std::lock_guard lock(catalogueMutex);
        auto found = catalogue.find(key);
        return found == catalogue.end() ? "<Chapters GatherId=\"\" TotalCount=\"0\"/>" : found->second;
    }

    FixtureReply reply(const SharedText& body) const { return reply(body.get()); }
    FixtureReply reply(const std::string& body) const {
        if (failing) return FixtureReply{200, "", "text/xml", {}, 0, true};
        return FixtureReply{200, body};
    }

    // The cover record of a book: extra elements go inside the root.
    static std::string coverOf(const std::string& extra, const std::string& state = "连载") {
        return "<Book><BookName>山海</BookName><Author>木子</Author><AuthorId>a7</AuthorId><BookId>42</"
               "BookId>"
               "<BookType>" +
               state +
               "</BookType><ChapteridFirst>c1</ChapteridFirst><Groom>7</Groom>"
               "<NickName>玄幻</NickName><UpdateTime>2025-12-18 11:01:00</UpdateTime>"
               "<LastedChapters><Chapter chaptertitle=\"最新一章\" chapterid=\"c95\" chapterindex=\"95\"/>"
               "</LastedChapters>" +
               extra + "</Book>";
    }

    // The shelf on screen at its followed books, which list book 42.
    void showShelf() {
        app->setChose(2);
        std::tie(window, shelf, nav, shell) = folia::test::showShelf(*app);
        ASSERT_TRUE(spinUntil([&] { return driver().findByText("山海") != nullptr; }));
    }

    // The reader taps the followed book: the page clears its update mark, then asks for the cover.
    void openFromShelf() {
        showShelf();
        ASSERT_TRUE(driver().tapText("山海"));
        page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        settle();
        ASSERT_TRUE(spinUntil([&] { return page->headerView() != nullptr; }));
        dismissGuides();
    }

    // Answers every open alert with its first button, as the reader would.
    void closeAlerts() {
        for (int i = 0; i < 5 && !driver().alerts().empty(); ++i) driver().pressAlertButtonAtIndex(0);
        settle();
    }

    // Lets the push and pop animations end on the manual clock.
    void settle() { headless.clock().advance(1); }

    // Taps a guide picture away when one covers the window.
    void dismissGuides() {
        for (int tag : {1000, 2000, 3000})
            if (auto guide = window->viewWithTag(tag)) driver().tap(guide);
    }

    void tapTab(int tag) {
        ASSERT_TRUE(page->section1HeadView());
        ASSERT_TRUE(driver().tap(page->section1HeadView()->viewWithTag(tag)));
    }

    // The texts of the labels of a view and everything inside it, in drawing order.
    static std::vector<std::string> textsIn(const ui::View& view) {
        std::vector<std::string> out;
        if (auto label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty())
            out.push_back(label->text());
        if (auto button = dynamic_cast<const ui::Button*>(&view))
            if (auto title = button->titleForState(ui::ControlState::Normal); title && !title->empty())
                out.push_back(*title);
        for (auto& sub : view.subviews())
            for (auto& text : textsIn(*sub)) out.push_back(text);
        return out;
    }

    // The row's cell as the table shows it, scrolled into view first.
    std::shared_ptr<ui::TableViewCell> mainCell(int row) {
        page->myTabView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            {0, row}, ui::TableViewScrollPosition::Middle, false);
        return page->myTabView()->cellForRowAtIndexPath(ui::IndexPath{0, row});
    }
    int mainRows() { return page->myTabView()->numberOfRowsInSection(0); }
    double mainHeight(int row) { return page->myTabView()->rectForRowAtIndexPath({0, row}).height(); }

    host::Driver& driver() { return headless.driver(); }

    fnd::ScopedLogSink quiet{[](fnd::LogLevel, std::string_view) {}};
    ServiceTestEnv env;
    FixtureServer server;
    host::Headless headless;
    std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MarkViewController> shelf;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<BCTabBarController> shell;
    std::shared_ptr<DetailViewController> page;

    std::atomic<bool> failing = false;
    std::string listReply =
        "<root><Item id=\"s1\" bookid=\"42\" bookTitle=\"山海\" updateChapter=\"第95章\" "
        "isUpdate=\"1\"/></root>";
    SharedText seenReply = "<root/>";
    SharedText followReply = "<root><state>1</state><SubscriptionId>s77</SubscriptionId></root>";
    SharedText unfollowReply = "<root><state>1</state></root>";
    SharedText collectReply = "<root code=\"1\" ColId=\"k5\"/>";
    SharedText uncollectReply = "<root code=\"100\"/>";
    SharedText coverReply = coverOf("");
    std::mutex catalogueMutex;
    std::map<std::string, std::string> catalogue;
    SharedText packagesReply = "<Root PageIndex=\"1\" TotalCount=\"0\" BookId=\"42\"/>";
    SharedText bookListsReply = "<root><SCBL BookListCount=\"0\"/></root>";
    SharedText listInfoReply = "<root/>";
};

}  // namespace folia::test
