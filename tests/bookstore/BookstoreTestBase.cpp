/*
 * Runs the app against a local server and a manual clock, and drives its screens by taps and drags
 * as a user would. SetUp stores an account and registers the endpoint handlers but doesn't launch,
 * so a derived test can still change defaults and replies before it calls start(). The handlers
 * look at the reply members when a request comes in, so a change made between two taps shows in
 * the next reply. What the app asked for is read back from the server's request log.
 */
#include "tests/bookstore/BookstoreTestBase.h"

#include "app/AppDelegate.h"
#include "bookstore/ColorLabel.h"
#include "host/Driver.h"
#include "service/SingletonState.h"
#include "ui/TableView.h"

namespace folia::test {

namespace {

// The first field of that name wins. A missing field gives an empty string, so callers can't tell
// it from one sent empty.
std::string field(const FixtureRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.queryFields)
        if (k == name) return v;
    return "";
}

}  // namespace

void StandInCoverPage::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("DetailViewController");
}

void BookstoreTestBase::SetUp() {
    // Lets the driver find text drawn by a ColorLabel; for other views this reader answers that it
    // has none.
    host::Driver::addTextReader([](const ui::View& view) -> std::optional<std::string> {
        if (auto label = dynamic_cast<const ColorLabel*>(&view)) return label->text();
        return std::nullopt;
    });
    defaults().setString("six_lead", "NO");
    defaults().setString("userid", "55");
    defaults().setString("session", "S1");
    server_.setHandler("/reader/bc_reader_iphone_index.php", [this](const FixtureRequest&) {
        return failing ? FixtureReply{500, ""} : FixtureReply{200, homeReply};
    });
    // This endpoint spells its page field pageIndex, while the search and author endpoints below
    // use pageindex; the lookup is by exact name.
    server_.setHandler("/reader/bc_storylist.php", [this](const FixtureRequest& r) {
        if (failing) return FixtureReply{500, ""};
        auto found = sortPages.find(field(r, "pageIndex"));
        // A page the test did not set is a well-formed reply with zero totals, so asking too far
        // ends in no books and not in a failure.
        return FixtureReply{
            200, found == sortPages.end() ? R"(<root TotalCount="0" pageCount="0"/>)" : found->second};
    });
    // The hot list and the suggestions below don't look at the failing flag and go on answering
    // with status 200.
    server_.setHandler("/reader/bc_search_interface.php", [this](const FixtureRequest&) {
        return FixtureReply{200, hotReply};
    });
    server_.setHandler("/qxso_capacityword.php", [this](const FixtureRequest&) {
        return FixtureReply{200, suggestReply};
    });
    server_.setHandler("/qxso_search_interface.php", [this](const FixtureRequest& r) {
        if (failing) return FixtureReply{500, ""};
        // The key joins the action and the page with a slash, so the same page number can hold
        // different results for different actions.
        auto found = resultPages.find(field(r, "action") + "/" + field(r, "pageindex"));
        return FixtureReply{
            200, found == resultPages.end() ? R"(<root booksNum="0" hastag="0"/>)" : found->second};
    });
    server_.setHandler("/qxso_author_production.php", [this](const FixtureRequest& r) {
        if (failing) return FixtureReply{500, ""};
        auto found = authorPages.find(field(r, "pageindex"));
        return FixtureReply{
            200, found == authorPages.end() ? R"(<root totalCount="0" totalPage="0"/>)" : found->second};
    });
}

void BookstoreTestBase::TearDown() {
    // Closing one alert may bring up another, so they are pressed away one by one, with a limit of
    // 20 so that the loop ends.
    for (int i = 0; i < 20 && !driver().alerts().empty(); ++i) driver().pressAlertButtonAtIndex(0);
    ScreenRegistry::reset();
}

void BookstoreTestBase::advance(double seconds) {
    driver().advance(seconds);
}

void BookstoreTestBase::start() {
    launch();
    // The shell exists only once the splash is over. The fatal check below leaves start() alone,
    // not the calling test, which goes on from there.
    advance(3.2);
    ASSERT_TRUE(shell());
    // After the app installed its own makers.
    ScreenRegistry::install<screen::CoverPage>([](const screen::CoverPage& entry) {
        auto page = ui::make<StandInCoverPage>();
        page->entry = entry;
        return page;
    });
    advance(0.5);
}

std::shared_ptr<BCTabBarController> BookstoreTestBase::shell() const {
    auto app = AppDelegate::currentAppdelegate();
    return app ? app->tabbarController() : nullptr;
}

std::shared_ptr<ui::NavigationController> BookstoreTestBase::stack(int tab) const {
    return std::dynamic_pointer_cast<ui::NavigationController>(shell()->viewControllers()[tab]);
}

void BookstoreTestBase::selectTab(int tab) {
    auto tabs = shell()->tabBar();
    ASSERT_TRUE(tabs);
    const gfx::Rect r = driver().screenRect(*tabs);
    // Aims at the middle of one of four equal parts: on a strip 320 points wide, tab 2 is tapped
    // at 320 * 2.5 / 4 = 200.
    driver().tap({r.x() + r.width() * (tab + 0.5) / 4, r.center().y});
    advance(1);
}

std::shared_ptr<StandInCoverPage> BookstoreTestBase::coverPageOn(int tab) const {
    return std::dynamic_pointer_cast<StandInCoverPage>(top(tab));
}

std::vector<FixtureRequest> BookstoreTestBase::requestsTo(const std::string& path) const {
    std::vector<FixtureRequest> out;
    for (const auto& r : server_.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

std::vector<std::string> BookstoreTestBase::sent(const std::string& path, const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& r : requestsTo(path)) out.push_back(field(r, name));
    return out;
}

void BookstoreTestBase::pullUp(const ui::TableView& table, double settle) {
    auto& list = const_cast<ui::TableView&>(table);
    // Starts from the very end, so that the whole drag goes past it; a table shorter than its
    // frame has no positive offset and stays at 0.
    list.setContentOffset({0, std::max(0.0, list.maximumContentOffset().y)});
    advance(0.1);
    // 10 points of slop, then half speed past the end: 85 points past it.
    const gfx::Rect r = driver().screenRect(table);
    // Keeps the starting point inside the table, at least 20 points above its lower edge.
    const double from = std::min(r.maxY() - 20, r.y() + 250);
    driver().dragPath({{160, from}, {160, from - 180}}, 0.8, true);
    advance(0.1);
    // The finger rests past the end for a moment first, so that the release happens while the
    // footer is pulled out.
    driver().lift();
    advance(settle);
}

bool BookstoreTestBase::tapRow(const ui::TableView& table, int row, int section) {
    // Only a row in view has a cell, so the row is brought to the middle before its cell is looked
    // up; without a cell the result is false and nothing is tapped.
    const_cast<ui::TableView&>(table).scrollToRowAtIndexPathAtScrollPositionAnimated(
        {section, row}, ui::TableViewScrollPosition::Middle, false);
    advance(0.2);
    auto cell = table.cellForRowAtIndexPath({section, row});
    if (!cell) return false;
    return driver().tap(cell);
}

}  // namespace folia::test
