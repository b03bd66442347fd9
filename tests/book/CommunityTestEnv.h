#pragma once
// What the community screens' tests stand on: the cover page's environment (the shelf in the tab
// shell, the fixture server, the manual clock) with the comment, comment-wall, tag and search
// endpoints answered from texts the test sets, and the home page in the shell for the comment wall.
#include <condition_variable>
#include <functional>
#include <mutex>

#include "book/HotRecommentViewController.h"
#include "book/MoreCommentViewController.h"
#include "book/WriteViewController.h"
#include "bookstore/HomeViewController.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "gfx/Unicode.h"
#include "tests/book/CoverTestEnv.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"

namespace folia::test {

// A page of comments: `count` comments numbered down from `first` (newest first), the book's total.
inline std::string commentPage(int first, int count, int sum, double time = kNoon) {
    std::string out = "<root><BbsInfos BbsSum=\"" + std::to_string(sum) + "\">";
    for (int i = 0; i < count; ++i) {
        const int id = first - i;
        out += "<Bbs UserName=\"友" + std::to_string(id) + "\" BbsContent=\"第" + std::to_string(id) +
               "条评论\" BbsTime=\"" + fnd::format("%.0f", time - 60.0 * i) + "\" BbsId=\"" +
               std::to_string(id) + "\"/>";
    }
    return out + "</BbsInfos></root>";
}

// The ways a reply can fail, as the sample server's "--fail" gives them: an error status, an empty
// body, a body that is not XML, and no answer at all (held past the app's 15-second time-out).
enum class Breakage { None, Status500, Empty, NotXml, NoAnswer };

inline const char* nameOf(Breakage b) {
    switch (b) {
        case Breakage::Status500:
            return "500";
        case Breakage::Empty:
            return "empty";
        case Breakage::NotXml:
            return "nonxml";
        case Breakage::NoAnswer:
            return "never";
        case Breakage::None:
            break;
    }
    return "none";
}

inline constexpr Breakage kBreakages[] = {Breakage::Status500, Breakage::Empty, Breakage::NotXml,
                                          Breakage::NoAnswer};

// Holds a reply until the test lets it go: a request that is in flight for as long as the test needs.
class Gate {
public:
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

class CommunityTest : public CoverTest {
protected:
    CommunityTest() {
        // The community screens open as the app opens them; the other later screens stay closed.
        AppDelegate::installScreenHandoffs();
        ScreenRegistry::install<screen::AuthorWorks>(nullptr);
        ScreenRegistry::install<screen::SourcePage>(nullptr);
        ScreenRegistry::install<screen::TagSearch>(nullptr);
        server.setHandler("/reader/bc_bbs.php", [this](const FixtureRequest& request) {
            if (field(request, "bbs") == "pinglun") {
                posting.pass();
                return answer(request, postReply.get());
            }
            const std::string page = field(request, "bbs_rand_num");
            if (page != "1") further.pass();
            FixtureReply answered = answer(request, pageReply(page));
            answered.delay = std::max(answered.delay, pageDelay.load());
            return answered;
        });
        server.setHandler("/reader/comment/bc_reader_comment_wall.php",
                          [this](const FixtureRequest& request) {
                              return answer(request, wallReply(field(request, "starttime")));
                          });
        server.setHandler("/reader/bc_reader_iphone_index.php",
                          [this](const FixtureRequest&) { return reply(homeReply); });
        server.setHandler("/reader/tag/bc_book_alttag.php",
                          [this](const FixtureRequest& request) { return answer(request, tagsReply.get()); });
        server.setHandler("/reader/tag/bc_book_iwatch.php",
                          [this](const FixtureRequest& request) { return answer(request, saveReply.get()); });
        server.setHandler("/reader/bc_yelist.php", [this](const FixtureRequest& request) {
            return answer(request,
                          field(request, "act") == "info" ? listInfoReply.get() : bookListsReply.get());
        });
        server.setHandler("/reader/bc_search.php", [this](const FixtureRequest& request) {
            return reply(searchReply(field(request, "action") + "/" + field(request, "page")));
        });
    }
    ~CommunityTest() override {
        further.open();
        posting.open();
        walling.open();
        server.stop();
    }

    // Seconds of the test clock a comment page's reply is held back.
    std::atomic<double> pageDelay = 0;
    // How the community endpoints fail while it is set: the comments, the wall, the tags and the lists;
    // only those that breakWhere names when it is set.
    std::atomic<Breakage> breakage = Breakage::None;
    // An endpoint by its last part and optionally one query field, as the sample server's "--fail"
    // takes it: "bc_bbs.php?bbs=pinglun", "bc_yelist.php".
    SharedText breakWhere;
    void breakAt(const std::string& where, Breakage b) {
        breakWhere = where;
        breakage = b;
    }
    bool broken(const FixtureRequest& request) const {
        if (breakage.load() == Breakage::None) return false;
        const std::string where = breakWhere.get();
        if (where.empty()) return true;
        const size_t mark = where.find('?');
        const std::string path = where.substr(0, mark);
        if (request.path.size() < path.size() ||
            request.path.compare(request.path.size() - path.size(), path.size(), path) != 0)
            return false;
        if (mark == std::string::npos) return true;
        const std::string query = where.substr(mark + 1);
        const size_t equals = query.find('=');
        return field(request, query.substr(0, equals)) == query.substr(equals + 1);
    }
    FixtureReply answer(const FixtureRequest& request, const std::string& body) const {
        if (!broken(request)) return reply(body);
        switch (breakage.load()) {
            case Breakage::Status500:
                return FixtureReply{500, "<html><body>500 Internal Server Error</body></html>", "text/html"};
            case Breakage::Empty:
                return FixtureReply{200, ""};
            case Breakage::NotXml:
                return FixtureReply{200, "服务器维护中，请稍后再试。"};
            case Breakage::NoAnswer:
                return FixtureReply{.body = body, .delay = 40};
            case Breakage::None:
                break;
        }
        return reply(body);
    }
    // Past the 15-second time-out of a request that gets no answer; the other failures are at once.
    void letFail(Breakage b) {
        if (b == Breakage::NoAnswer) headless.clock().advance(15.5);
        arrive(0.5);
    }
    void setPage(const std::string& page, std::string text) {
        std::lock_guard lock(repliesMutex);
        pages[page] = std::move(text);
    }
    std::string pageReply(const std::string& page) {
        std::lock_guard lock(repliesMutex);
        auto found = pages.find(page);
        return found == pages.end() ? commentPage(0, 0, 0) : found->second;
    }
    void setWall(const std::string& start, std::string text) {
        std::lock_guard lock(repliesMutex);
        walls[start] = std::move(text);
    }
    std::string wallReply(const std::string& start) {
        std::lock_guard lock(repliesMutex);
        auto found = walls.find(start);
        return found == walls.end() ? "<root/>" : found->second;
    }
    void setSearch(const std::string& key, std::string text) {
        std::lock_guard lock(repliesMutex);
        searches[key] = std::move(text);
    }
    std::string searchReply(const std::string& key) {
        std::lock_guard lock(repliesMutex);
        auto found = searches.find(key);
        return found == searches.end() ? "<root/>" : found->second;
    }

    std::vector<FixtureRequest> requestsTo(const std::string& path, const std::string& bbs = "") const {
        std::vector<FixtureRequest> out;
        for (auto& r : server.requests())
            if (r.path == path && (bbs.empty() || field(r, "bbs") == bbs)) out.push_back(r);
        return out;
    }
    bool waitForRequests(const std::string& path, size_t n, const std::string& bbs = "") {
        return spinUntil([&] { return requestsTo(path, bbs).size() >= n; });
    }
    // Lets the replies in flight arrive (time frozen), then moves the clock.
    // Lets the replies in flight arrive, then moves the clock on, serving the network as it goes.
    void arrive(double seconds = 0.5) {
        fnd::RunLoop::main().settleSources();
        advanceFor(seconds);
    }

    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(nav->topViewController());
    }
    template <class Screen>
    bool waitForTop() {
        const bool ok = spinUntil([&] {
            headless.clock().advance(0.05);
            return top<Screen>() != nullptr;
        });
        settle();
        return ok;
    }

    // The home page at the root of the first tab of the tab shell, the tab selected, with the reply that
    // homeReply holds.
    void showHome() {
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        app->setWindow(window);
        window->makeKeyAndVisible();
        home = ui::make<HomeViewController>();
        nav = ui::make<ui::NavigationController>(home);
        shell = ui::make<BCTabBarController>();
        shell->setViewControllers({nav, ui::make<ui::NavigationController>(ui::make<ui::ViewController>()),
                                   ui::make<ui::NavigationController>(ui::make<ui::ViewController>()),
                                   ui::make<ui::NavigationController>(ui::make<ui::ViewController>())});
        shell->setSelectedIndex(0);
        SingletonState::sharedStateInstance().setRootTabBarController(shell);
        window->addSubview(shell->view());
        settle();
    }

    // Opens the cover page of book 42 from the shelf, with six comments in its reply so that the
    // introduction tab offers "浏览更多评论".
    void openCover(int comments = 6) {
        std::string bbs = "<BbsInfos ItemCount_sum=\"" + std::to_string(comments) + "\">";
        for (int i = 0; i < comments; ++i)
            bbs += "<Bbs BbsId=\"" + std::to_string(i) + "\" BbsIdUserName=\"友\" BbsContent=\"封面评论" +
                   std::to_string(i) + "\" BbsTime=\"12-01\"/>";
        coverReply = coverOf(bbs + "</BbsInfos>");
        openFromShelf();
    }

    // Taps the introduction tab's "浏览更多评论", scrolled into view first.
    bool tapMoreComments() {
        page->myTabView()->scrollToRowAtIndexPathAtScrollPositionAnimated(
            {0, mainRows() - 1}, ui::TableViewScrollPosition::Bottom, false);
        return driver().tap(driver().findByText("浏览更多评论"));
    }

    // Drags a list down by `pull` points from its top and holds the finger there exactly.
    void pullDownAndRelease(ui::ScrollView& list, double pull) {
        const gfx::Rect r = driver().screenRect(list);
        const double x = r.center().x, y = r.y() + 120;
        driver().dragPath({{x, y}, {x, y + 30}, {x, y + 30 + 2 * pull}}, 0.3, true);
        list.setContentOffset({0, -pull});
        driver().lift();
    }

    // The texts of the message and error panels on screen.
    std::string panelText() {
        for (int tag : {BaseViewControllerViewController::kMessagePanelTag,
                        BaseViewControllerViewController::kErrorPanelTag})
            if (auto panel = window->viewWithTag(tag)) {
                auto texts = textsIn(*panel);
                if (!texts.empty()) return texts.front();
            }
        return "";
    }

    Gate further, posting, walling;
    std::mutex repliesMutex;
    std::map<std::string, std::string> pages, walls, searches;
    SharedText postReply = "<root code=\"1\" message=\"发表成功\"/>";
    SharedText tagsReply = "<root/>";
    SharedText saveReply = "<root code=\"1\"/>";
    SharedText homeReply = "<root/>";
    std::shared_ptr<HomeViewController> home;
};

}  // namespace folia::test
