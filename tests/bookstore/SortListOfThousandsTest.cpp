// The category tab with replies of thousands of books: they show and open as a short page does, a
// page broken far down is a failure, and the automatic chain and the pull still page on.
#include <gtest/gtest.h>

#include "bookstore/SortViewController.h"
#include "frame/BCTab.h"
#include "frame/BCTabBar.h"
#include "host/Driver.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "ui/TableView.h"

namespace {

using folia::test::BookstoreTestBase;

// Ids run from `from` to `from + count - 1`, and the name and description carry the same number,
// so a test can work out a row's book from its index alone. A count of 0 gives an empty string.
std::string books(int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        out += "<Book BookName=\"书" + n + "\" BookId=\"" + n +
               "\" Groom=\"5\" size=\"1000\" BookDescribe=\"简介" + n + "\" imgurl=\"\"/>\n";
    }
    return out;
}

// `total` and `pages` are only written into the root's attributes and need not match `count`,
// which lets a test send one page of a longer list.
std::string page(int from, int count, int total, int pages) {
    return "<root TotalCount=\"" + std::to_string(total) + "\" pageCount=\"" + std::to_string(pages) + "\">" +
           books(from, count) + "</root>";
}

class SortListOfThousandsTest : public BookstoreTestBase {
protected:
    // Set `sortPages` before calling this, since the tab is selected and time advanced here. It
    // returns void because ASSERT_TRUE needs that.
    void open() {
        start();
        selectTab(1);
        screen = std::dynamic_pointer_cast<SortViewController>(stack(1)->viewControllers()[0]);
        ASSERT_TRUE(screen);
        advance(1);
    }
    std::vector<std::string> pages() const { return sent("/reader/bc_storylist.php", "pageIndex"); }
    int rows() const { return screen->mytableview()->numberOfRowsInSection(0); }
    std::shared_ptr<SortViewController> screen;
};

TEST_F(SortListOfThousandsTest, EveryBookOfALongReplyShowsAndOpensByTap) {
    sortPages = {{"1", page(1, 3000, 3000, 1)}};
    open();
    EXPECT_EQ(rows(), 3000);
    EXPECT_TRUE(driver().findByText("书1"));
    EXPECT_TRUE(driver().findByText("简介2"));
    // The last row goes first, then one in the middle. Ids start at 1 and rows at 0, so row 2999
    // must open book 3000.
    for (const int row : {2999, 1500}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(tapRow(*screen->mytableview(), row));
        advance(1);
        auto cover = coverPageOn(1);
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->entry.bookId, std::to_string(row + 1));
        EXPECT_EQ(cover->entry.bookName, "书" + std::to_string(row + 1));
        // Back to the list, so that the next tap lands on a row and not on the cover page.
        stack(1)->popViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(SortListOfThousandsTest, ALongReplyBrokenFarDownIsANetworkFailure) {
    std::string broken = page(1, 3000, 3000, 1);
    // The 13 characters include the closing quote, which the replacement drops. The value then
    // runs on to the quote that opens Groom's, and the XML is malformed from there.
    broken.replace(broken.find("BookId=\"2500\""), 13, "BookId=\"2500");
    sortPages = {{"1", broken}};
    open();
    EXPECT_TRUE(driver().alerts().empty());  // not "nothing found"
    // The 2499 well-formed books before the break must not show either.
    EXPECT_EQ(rows(), 0);
    driver().tap(shell()->tabBar()->tabs()[1]);
    advance(0.3);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
}

TEST_F(SortListOfThousandsTest, AShortPageChainsIntoALongOneAndAPullPagesOn) {
    // Ids continue across the pages: 1 to 12, 13 to 2012, 2013 to 2052. The total stays at 5000,
    // more than the three pages hold, so the end of the list has to come from the page count.
    sortPages = {{"1", page(1, 12, 5000, 3)}, {"2", page(13, 2000, 5000, 3)}, {"3", page(2013, 40, 5000, 3)}};
    open();
    // Page 2 was requested with no pull, and page 3 must not have been.
    ASSERT_EQ(pages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows(), 2012);
    // Rows of both pages open their own books.
    for (const int row : {11, 12, 2011}) {
        // Row 11 ends the first page, row 12 starts the second and row 2011 ends it, so an offset
        // error at the join would open the wrong book.
        SCOPED_TRACE(row);
        ASSERT_TRUE(tapRow(*screen->mytableview(), row));
        advance(1);
        ASSERT_TRUE(coverPageOn(1));
        EXPECT_EQ(coverPageOn(1)->entry.bookId, std::to_string(row + 1));
        stack(1)->popViewControllerAnimated(false);
        advance(0.5);
    }
    pullUp(*screen->mytableview());
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(rows(), 2052);
    ASSERT_TRUE(tapRow(*screen->mytableview(), 2051));
    advance(1);
    ASSERT_TRUE(coverPageOn(1));
    EXPECT_EQ(coverPageOn(1)->entry.bookId, "2052");
    // The last page is in: the footer is gone.
    EXPECT_FALSE(screen->refreshHeaderView());
}

}  // namespace
