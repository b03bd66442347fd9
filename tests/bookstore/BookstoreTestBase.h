#pragma once
// What the bookstore's screen tests stand on: the app launched past its splash against the fixture
// server, a stand-in cover page that records how it was opened, and the bookstore's endpoints answered
// from replies the test sets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "tests/app/AppTestBase.h"
#include "ui/NavigationController.h"
#include "ui/TableViewProtocols.h"
#include "ui/ViewController.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

namespace folia::test {

class StandInCoverPage : public ui::ViewController {
public:
    screen::CoverPage entry;
    // As the real cover page does, it names itself in the breadcrumb when shown.
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "StandInCoverPage"; }
};

class BookstoreTestBase : public AppTestBase {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the manual clock; the driver serves the loopback replies in flight at every step, so that a
    // fast build sees the same replies as a slow one.
    void advance(double seconds);
    // Launches the app and waits until the shell is up on the home tab.
    void start();
    std::shared_ptr<BCTabBarController> shell() const;
    std::shared_ptr<ui::NavigationController> stack(int tab) const;
    std::shared_ptr<ui::ViewController> top(int tab) const { return stack(tab)->topViewController(); }
    void selectTab(int tab);
    // The cover page on top of a tab's stack, or nullptr.
    std::shared_ptr<StandInCoverPage> coverPageOn(int tab) const;
    // Every value of a query field in the requests to a path, in order.
    std::vector<std::string> sent(const std::string& path, const std::string& field) const;
    std::vector<FixtureRequest> requestsTo(const std::string& path) const;
    // Drags a table up from its bottom far enough to pull its footer, then lets `settle` seconds pass.
    void pullUp(const ui::TableView& table, double settle = 1);
    // Taps the visible row's centre.
    bool tapRow(const ui::TableView& table, int row, int section = 0);

    std::string homeReply;
    // The category list replies by page ("1", "2", ...); a missing page answers with no books.
    std::map<std::string, std::string> sortPages;
    std::string hotReply = "<root><DetailBooks/></root>";
    std::string suggestReply = "<searchItems/>";
    // Results by "action/page".
    std::map<std::string, std::string> resultPages;
    std::map<std::string, std::string> authorPages;
    bool failing = false;
};

}  // namespace folia::test
