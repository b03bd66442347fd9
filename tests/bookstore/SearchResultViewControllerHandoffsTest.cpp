// What the search results open, reached from the home page's search button: a book of another source
// opens its partner page through the screen registry, told the book, its source and the page's title.
#include <gtest/gtest.h>

#include "bookstore/HomeViewController.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/SearchViewController.h"
#include "host/Driver.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

namespace {

using folia::test::BookstoreTestBase;

// Puts a recording factory in the registry's place for partner pages, then taps one result found
// by title and one found by tag and compares what the factory was told. searchFromHome() must run
// first, since it sets results, whose table is tapped. bookPage() numbers its books from 1, so a
// recorded id shows which row was opened.
std::string bookPage(int count, const std::string& src) {
    std::string out = "<root booksNum=\"99\" hastag=\"1\">";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        out += "<Book bookId=\"" + n + "\" bookName=\"山海经" + n + "\" authorName=\"作者" + n + "\" src=\"" +
               src + "\" des=\"\" imageUrl=\"\"/>";
    }
    return out + "</root>";
}

class SearchResultViewControllerHandoffsTest : public BookstoreTestBase {
protected:
    void SetUp() override {
        BookstoreTestBase::SetUp();
        defaults().setString("ispost_token", "1");
    }
    // Searches "山海" from the home page's search button and waits for the results.
    void searchFromHome() {
        start();
        auto home = std::dynamic_pointer_cast<HomeViewController>(stack(0)->viewControllers()[0]);
        ASSERT_TRUE(home);
        auto right = home->navigationItem()->rightBarButtonItem()->customView();
        // The bar item's custom view holds more than one button; the one at index 1 opens the
        // search screen.
        ASSERT_TRUE(driver().tap(right->subviews()[1]));
        advance(1);
        auto search = std::dynamic_pointer_cast<SearchViewController>(top(0));
        ASSERT_TRUE(search);
        ASSERT_TRUE(driver().tap(search->textField()));
        advance(0.5);
        driver().type("山海");
        driver().pressReturn();
        advance(1.5);
        results = std::dynamic_pointer_cast<SearchResultViewController>(top(0));
        ASSERT_TRUE(results);
    }
    std::shared_ptr<SearchResultViewController> results;
};

TEST_F(SearchResultViewControllerHandoffsTest,
       ABookOrTagResultFromElsewhereOpensThePartnerPageThroughTheRegistry) {
    // The two kinds get different sources, 23 and 31, so a request that took its source from the
    // other list would show. Seven books a page put both tapped rows in the first reply.
    resultPages = {{"bookname/1", bookPage(7, "23")}, {"booktag/1", bookPage(7, "31")}};
    searchFromHome();
    std::vector<std::string> asked;
    ScreenRegistry::install<screen::SourcePage>([&](const screen::SourcePage& request) {
        asked.push_back(request.bookId + " " + request.sourceId + " " + request.authorName);
        // A new blank screen for each request; the test needs only that something else covers the
        // results.
        return ui::make<ui::ViewController>();
    });
    ASSERT_TRUE(tapRow(*results->searchResultTab(), 0));
    advance(1);
    ASSERT_NE(top(0), results);
    // Brings the results back on top, so that the kind can be switched and the same table tapped
    // again.
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);
    ASSERT_TRUE(driver().tapText("标签"));
    advance(1.5);
    ASSERT_TRUE(tapRow(*results->searchResultTab(), 1));
    advance(1);
    // Row 0 of the title list is book 1 and row 1 of the tag list is book 2. The last field of
    // each request is the page's title, carried in authorName.
    EXPECT_EQ(asked, (std::vector<std::string>{"1 23 搜索结果", "2 31 搜索结果"}));
}

}  // namespace
