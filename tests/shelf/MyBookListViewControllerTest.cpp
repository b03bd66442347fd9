// The book-list page: its address carries the stored session unchanged, and it loads once per screen.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"
#include "shelf/MyBookListViewController.h"
#include "tests/app/AppTestBase.h"
#include "ui/NavigationController.h"

namespace {

using folia::test::FixtureReply;

// Each test stores its session, if any, before openScreen(), which launches the app into tab 3 and
// pushes the page. The canned reply for /i.php lets the page load from the local server, and
// pageQueries() then reads back what that server received.
class MyBookListViewControllerTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("userid", "55");
        defaults().setString("six_lead", "NO");
        server_.setReply("/i.php", FixtureReply{200, "<html><body><p>书单一</p></body></html>", "text/html"});
    }
    // Results go into fields because ASSERT_TRUE needs a function returning void.
    void openScreen() {
        nav = launchIntoTab(3);
        ASSERT_TRUE(nav);
        screen = ui::make<MyBookListViewController>();
        nav->pushViewControllerAnimated(screen, true);
        advance(1);
    }
    // Keeps repeats and arrival order, so comparing with a one-element vector checks the number of
    // loads as well as the query text.
    std::vector<std::string> pageQueries() const {
        std::vector<std::string> out;
        for (auto& r : server_.requests())
            if (r.path == "/i.php") out.push_back(r.query);
        return out;
    }
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<MyBookListViewController> screen;
};

// The session goes as one escaped value: one holding "+", "/" or "&" can neither change nor add a field.
TEST_F(MyBookListViewControllerTest, RequestsThePageOfTheStoredSessionEscaped) {
    // Unescaped, "&v=9" would end the session value and add a second v field; as "%26v%3D9" it
    // stays inside it, and v=3 stands alone.
    defaults().setString("session", "ab+c/d&v=9");
    openScreen();
    EXPECT_EQ(screen->title(), "我的书单");
    EXPECT_EQ(pageQueries(), std::vector<std::string>{"session=ab%2Bc%2Fd%26v%3D9&v=3&ct=oder&ac=in"});
    EXPECT_TRUE(driver().waitFor([&] { return !screen->webView()->isLoading(); }));
    advance(0.5);
    EXPECT_EQ(screen->webView()->requestURL(), "http://127.0.0.1:" + std::to_string(server_.port()) +
                                                   "/i.php?session=ab%2Bc%2Fd%26v%3D9&v=3&ct=oder&ac=in");
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "MyBookListViewController");
}

TEST_F(MyBookListViewControllerTest, WithoutASessionTheTextNullIsSentAndComingBackDoesNotReload) {
    // No session is stored here, so the query carries "(null)", with its parentheses escaped as
    // %28 and %29.
    openScreen();
    auto other = ui::make<ui::ViewController>();
    // Covers the page and uncovers it again; a reload on return would add a second entry to
    // pageQueries().
    nav->pushViewControllerAnimated(other, false);
    advance(0.5);
    nav->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_EQ(pageQueries(), std::vector<std::string>{"session=%28null%29&v=3&ct=oder&ac=in"});
    // The page is on top again, so this taps its own back button, which must lead to the root of
    // the stack.
    ASSERT_TRUE(driver().tap(nav->navigationBar()->topItem()->leftBarButtonItem()->customView()));
    advance(1);
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());
}

}  // namespace
