// The home tab on the headless host: banner and sections from the home reply, opening books and book
// lists, the re-tap refresh, the failure panel, the join that carries the push token and the shelf badge.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bookstore/HomeViewController.h"
#include "bookstore/SearchViewController.h"
#include "frame/BCTab.h"
#include "frame/BCTabBar.h"
#include "host/Driver.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "tests/support/DumpFile.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "util/BadgeView.h"
#include "util/UIView+addbadge.h"
#include "util/YKCoverFlow.h"

namespace {

using folia::test::BookstoreTestBase;
using folia::test::FixtureReply;
using folia::test::FixtureRequest;

// Builds one Books element with predictable contents. Type 1 gives Bookitem entries with ids L1,
// L2 and so on; other types give Book entries whose id is the section name and the number, such as
// 最新更新2. The extra attributes go on Book entries alone, the same text on each.
std::string books(const char* type, const char* name, int count, const std::string& extra = "") {
    std::string out = std::string("<Books type=\"") + type + "\" typeName=\"" + name + "\">";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        if (std::string(type) == "1")
            out += "<Bookitem bid=\"L" + n + "\" title=\"书单" + n + "\" description=\"短\" number=\"" + n +
                   "\"/>";
        else
            out += "<Book bid=\"" + std::string(name) + n + "\" title=\"" + name + "之书" + n +
                   "\" artist=\"作者" + n +
                   "\" description=\"简介\" groom=\"7\" number=\"123456\" tag=\"甲_乙\" booktype=\"玄幻\"" +
                   extra + "/>";
    }
    return out + "</Books>";
}

class HomeViewControllerTest : public BookstoreTestBase {
protected:
    void SetUp() override {
        BookstoreTestBase::SetUp();
        // The banner element is taken out of the sections, so these four elements make a table of
        // three. Nine books are more than a section shows, and type 5 is one the page doesn't
        // know.
        homeReply = "<root>" + books("2", "推荐", 5) + books("0", "最新更新", 9) + books("1", "精选书单", 2) +
                    books("5", "未知", 3) + "</root>";
        // The join that hands over the push token is looked at by its own tests.
        defaults().setString("ispost_token", "1");
    }
    // Hides the base class's start() and calls it first, because the app installs its own screen
    // makers while launching and would replace this one. The maker notes the id and title it was
    // given and returns a blank screen.
    void start() {
        BookstoreTestBase::start();
        ScreenRegistry::install<screen::BookList>([this](const screen::BookList& list) {
            openedList = list.listId + "/" + list.title;
            return ui::make<ui::ViewController>();
        });
    }
    // Takes the bottom of the stack and not its top, so it still finds the home page while another
    // screen covers it.
    std::shared_ptr<HomeViewController> home() const {
        return std::dynamic_pointer_cast<HomeViewController>(stack(0)->viewControllers()[0]);
    }
    std::string openedList;
};

TEST_F(HomeViewControllerTest, ShowsTheBannerAndTheSectionsOfTheReply) {
    start();
    auto screen = home();
    ASSERT_TRUE(screen);
    // A result of 0 from rfind with position 0 means the query starts with this text.
    EXPECT_EQ(
        requestsTo("/reader/bc_reader_iphone_index.php").at(0).query.rfind("recommendType=newRecommend", 0),
        0u);
    auto table = screen->table();
    ASSERT_TRUE(table && table->superview());
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 6);  // 9 books, 6 rows
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);  // an unknown type: only its header
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 110);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height(), 50);
    // The last row of a book-list section is 50 points taller than the others, 100 against 50.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}).height(), 100);
    EXPECT_TRUE(driver().findByText("最新更新之书1"));
    // The length is shown as whole ten-thousands plus one: 123456 holds 12 of them and reads 13.
    EXPECT_TRUE(driver().findByText(" 13万字"));
    EXPECT_TRUE(driver().findByText("甲   乙"));
    EXPECT_TRUE(driver().findByText("作者 : 作者1"));  // the banner's first book
    ASSERT_TRUE(screen->banner());
    // The dots start further left the more books there are; five books put them at 132, and the
    // test with 40 books shows that the value stops at 0.
    EXPECT_EQ(screen->originOfPageControlInBanner(*screen->banner()), gfx::Point(132, 103));
    EXPECT_EQ(screen->numberOfItemsInCoverFlow(*screen->banner()), 5);
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
}

// The whole home tab as laid out, line by line: banner, section headers and rows.
TEST_F(HomeViewControllerTest, TheHomeTabIsLaidOutAsKept) {
    start();
    ASSERT_TRUE(home());
    // The comparison gives back an empty string when the layout matches the kept file, and
    // otherwise text that lands in the failure message. A deliberate change of layout has to be
    // made in that file too.
    EXPECT_EQ(
        folia::test::compareWithDumpFile(driver().dump(), FOLIA_SOURCE_DIR "/tests/bookstore/dumps/home.txt"),
        "");
}

TEST_F(HomeViewControllerTest, TheLastRowScrollsWhollyIntoViewAboveTheTabStrip) {
    start();
    auto& table = *home()->table();
    // Three sections give index 1 here.
    const int last = table.numberOfSections() - 2;  // the book-list section; an empty one follows
    ASSERT_EQ(table.numberOfRowsInSection(last), 2);
    // Eight drags of 300 points cover 2400, well over the 6 * 110 + 50 + 100 = 810 points that the
    // rows take, so the table is at its end. The wait after each one lets the scrolling come to
    // rest.
    for (int i = 0; i < 8; ++i) {
        driver().drag({160, 400}, {160, 100}, 0.3);
        advance(2);
    }
    auto cell = table.cellForRowAtIndexPath({last, 1});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().isOnScreen(*shell()->tabBar()));
    const double tabTop = driver().screenRect(*shell()->tabBar()).y();
    // The cell's bounds are converted to window coordinates to be compared with the strip on
    // screen; the 0.01 allows for rounding in floating point.
    EXPECT_LE(cell->convertRectToView(cell->bounds(), nullptr).maxY(), tabTop + 0.01);
}

// A row is made when it first comes into view: the start makes the rows it shows and asks for their
// covers alone; each row dragged into view later comes with its own book, cover, height and place.
TEST_F(HomeViewControllerTest, ARowIsMadeWithItsCoverWhenItIsDraggedIntoView) {
    // The reply is written out here because books() puts the same extra text on each book, and
    // these need a cover address of their own to show which row asked.
    std::string latest = "<Books type=\"0\" typeName=\"最新更新\">";
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        latest += "<Book bid=\"B" + n + "\" title=\"新书" + n +
                  "\" artist=\"甲\" description=\"简介\" groom=\"5\" number=\"10000\" tag=\"甲\" "
                  "booktype=\"玄幻\" imgurl=\"" +
                  server_.url("/cover/" + n + ".png") + "\"/>";
    }
    latest += "</Books>";
    // The second list's description takes two lines of its row.
    const std::string lists =
        "<Books type=\"1\" typeName=\"精选书单\"><Bookitem bid=\"L1\" title=\"书单1\" description=\"短\" "
        "number=\"3\"/><Bookitem bid=\"L2\" title=\"书单2\" description=\"" +
        std::string(40, 'x') + " " + std::string(40, 'y') + "\" number=\"4\"/></Books>";
    homeReply = "<root>" + books("2", "推荐", 3) + latest + lists + "</root>";
    start();
    auto& table = *home()->table();
    // A multiset keeps repeats, so a cover asked for twice would show up as a difference, which a
    // plain set would hide.
    const auto coversAsked = [&] {
        std::multiset<std::string> out;  // in any order: the rows ask side by side
        for (const auto& r : server_.requests())
            if (r.path.starts_with("/cover/")) out.insert(r.path);
        return out;
    };
    // Six books are in the reply, but the two rows in view after the start are the only ones whose
    // covers have been asked for.
    EXPECT_EQ(coversAsked(), (std::multiset<std::string>{"/cover/1.png", "/cover/2.png"}));
    EXPECT_EQ(table.visibleCells().size(), 2u);
    // Maps each label's text to its frame, which lets the checks look up a label by what it says
    // and then measure it. Two labels with the same text would share one entry.
    const auto labelsOf = [](const ui::TableViewCell& cell) {
        std::map<std::string, gfx::Rect> out;
        for (const auto& v : cell.contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) out[label->text()] = label->frame();
        return out;
    };
    std::set<ui::IndexPath> shown;
    // Stops as soon as all eight rows have been seen, and after 12 steps in any case, so that a
    // table that doesn't scroll fails the count below instead of looping on.
    for (int step = 0; step < 12 && shown.size() < 8; ++step) {
        for (const auto& path : table.indexPathsForVisibleRows()) {
            SCOPED_TRACE("section " + std::to_string(path.section) + " row " + std::to_string(path.row));
            auto cell = table.cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell);
            EXPECT_TRUE(driver().isOnScreen(*cell));
            // The cell has to lie exactly where the table's own geometry puts the row, also when
            // it was made late.
            EXPECT_EQ(cell->frame(), table.rectForRowAtIndexPath(path));
            const auto labels = labelsOf(*cell);
            const std::string n = std::to_string(path.row + 1);
            if (path.section == 0) {
                EXPECT_EQ(cell->frame().height(), 110);
                EXPECT_EQ(labels.count("新书" + n), 1u);
                // 10000 is one whole ten-thousand, and with the one added it reads 2.
                EXPECT_EQ(labels.count(" 2万字"), 1u);
            } else {
                ASSERT_EQ(labels.count("书单" + n), 1u);
                const bool twoLines = path.row == 1;
                // The second list is the last row, 100 points high with a one-line description;
                // its second line adds 20 and makes 120.
                EXPECT_EQ(cell->frame().height(), twoLines ? 120 : 50);
                const auto description = labels.find(
                    twoLines ? std::string(40, 'x') + " " + std::string(40, 'y') : std::string("短"));
                ASSERT_NE(description, labels.end());
                EXPECT_EQ(description->second.height(), twoLines ? 40 : 20);
            }
            shown.insert(path);
        }
        // A drag of 150 points is little more than one book row of 110, so the rows come into view
        // step by step and none is jumped over.
        driver().drag({160, 400}, {160, 250}, 0.3);
        advance(1);
    }
    EXPECT_EQ(shown.size(), 8u);  // the six books and the two lists
    // Each cover asked for once.
    EXPECT_EQ(coversAsked(), (std::multiset<std::string>{"/cover/1.png", "/cover/2.png", "/cover/3.png",
                                                         "/cover/4.png", "/cover/5.png", "/cover/6.png"}));
}

TEST_F(HomeViewControllerTest, ABookRowLightsStarsByItsRating) {
    start();
    auto cell = home()->table()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // A rating of 7 halves to 3.5 and rounds up to 4, the rule that the litStars test checks. Lit
    // stars are told from unlit ones by their image.
    int green = 0;
    for (const auto& v : cell->contentView()->subviews())
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v);
            image && image->image() && image->image() == gfx::Image::named("star_green.png"))
            ++green;
    EXPECT_EQ(green, 4);  // a rating of 7
}

TEST_F(HomeViewControllerTest, ABookRowOpensItsCoverPageAndCountsTheSection) {
    start();
    // The count is compared with its value before the tap, so whatever was stored earlier doesn't
    // matter.
    const long long before = defaults().integerForKey("param_tch_ios2_12");
    ASSERT_TRUE(tapRow(*home()->table(), 1));
    advance(1);
    auto page = coverPageOn(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->entry.bookId, "最新更新2");
    EXPECT_EQ(page->entry.bookName, "最新更新之书2");
    EXPECT_EQ(page->entry.fromeWhere, "1");
    EXPECT_EQ(defaults().integerForKey("param_tch_ios2_12"), before + 1);
    // The row must not stay selected, or it would still be highlighted when the reader comes back.
    EXPECT_FALSE(home()->table()->indexPathForSelectedRow());
}

TEST_F(HomeViewControllerTest, ABookListRowOpensTheBookListScreen) {
    start();
    ASSERT_TRUE(tapRow(*home()->table(), 0, 1));
    advance(1);
    // The maker installed in start() joins the list's id and title with a slash.
    EXPECT_EQ(openedList, "L1/书单1");
    EXPECT_EQ(stack(0)->viewControllers().size(), 2u);
}

TEST_F(HomeViewControllerTest, TappingTheBannerOpensItsBook) {
    start();
    // The banner shows its first book after the start, so its title is on screen to be tapped.
    ASSERT_TRUE(driver().tapText("推荐之书1"));
    advance(1);
    auto page = coverPageOn(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->entry.bookId, "推荐1");
    EXPECT_EQ(page->entry.fromeWhere, "1");
}

TEST_F(HomeViewControllerTest, WithoutABannerElementTheSectionsStillMatchTheirRows) {
    // The first element is a book section, not a banner: it must not be swallowed as the banner.
    homeReply = "<root>" + books("0", "最新更新", 2) + books("1", "精选书单", 1) + "</root>";
    start();
    auto table = home()->table();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The only list in its section is also the last, so it gets the taller row of 100 points.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height(), 100);
    // The banner view exists even without a banner element; it has no items, and its dots fall
    // back to the origin.
    EXPECT_EQ(home()->numberOfItemsInCoverFlow(*home()->banner()), 0);
    EXPECT_EQ(home()->originOfPageControlInBanner(*home()->banner()), gfx::Point(0, 0));
}

TEST_F(HomeViewControllerTest, ManyBannerBooksPutThePageDotsAtZero) {
    homeReply = "<root>" + books("2", "推荐", 40) + "</root>";
    start();
    // With 40 books the dots would need more room than the banner has; the x value stops at 0 and
    // does not go negative, while y stays at 103 as with five books.
    EXPECT_EQ(home()->originOfPageControlInBanner(*home()->banner()), gfx::Point(0, 103));
}

TEST_F(HomeViewControllerTest, ARetapReloadsOnlyWhileTheHomePageIsShown) {
    start();
    EXPECT_EQ(requestsTo("/reader/bc_reader_iphone_index.php").size(), 1u);
    auto oldBanner = home()->banner();
    // The home tab is already selected, so this tap is a re-tap and sends the second request.
    selectTab(0);
    advance(1);
    EXPECT_EQ(requestsTo("/reader/bc_reader_iphone_index.php").size(), 2u);
    EXPECT_NE(home()->banner(), oldBanner);
    // A reload builds a new banner; a timer left on the old one would go on turning pages that
    // nobody sees.
    EXPECT_FALSE(oldBanner->timer());  // the replaced banner stands still
    ASSERT_TRUE(tapRow(*home()->table(), 0));
    advance(1);
    // With a cover page on top, the re-tap only goes back to the home page: the stack shrinks to
    // one and the request count stays at 2.
    selectTab(0);
    advance(1);
    EXPECT_EQ(stack(0)->viewControllers().size(), 1u);
    EXPECT_EQ(requestsTo("/reader/bc_reader_iphone_index.php").size(), 2u);
}

TEST_F(HomeViewControllerTest, AFailedRequestShowsTheErrorPanelAndLeavesThePageEmpty) {
    failing = true;
    start();
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    // The table is made even when the request fails, but it is not put into the page until there
    // is something to show.
    EXPECT_FALSE(home()->table()->superview());
}

// A page left empty by a failure says how to ask again, after the error panel has gone, whether the
// request failed or its reply was not XML; the page that then arrives replaces the words.
TEST_F(HomeViewControllerTest, AnEmptyPageAfterAFailureSaysHowToAskAgain) {
    const std::string hint = "加载失败，请再次点击“首页”重试";
    failing = true;
    start();
    // The first round looks at the failure that start() has already met; the second sends a
    // readable status with a body that is not XML and asks again by a re-tap. Hence the request
    // counts of 1 and then 2.
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "not XML" : "error status");
        if (unreadable) {
            failing = false;
            homeReply = "<html><body>busy";
            selectTab(0);
        }
        ASSERT_EQ(requestsTo("/reader/bc_reader_iphone_index.php").size(), unreadable ? 2u : 1u);
        advance(1.5);  // the error panel has come and gone
        EXPECT_FALSE(driver().findByText("哎呀，网络好像有问题"));
        EXPECT_FALSE(home()->table()->superview());
        auto words = driver().findByText(hint);
        ASSERT_TRUE(words);
        EXPECT_TRUE(driver().isOnScreen(*words));
        EXPECT_TRUE(home()->navigationItem()->leftBarButtonItem());  // the logo stays in the bar
    }

    // The failing flag was cleared in the second round, so a good reply is all that is needed for
    // the page to recover.
    homeReply = "<root>" + books("2", "推荐", 5) + books("0", "最新更新", 3) + "</root>";
    selectTab(0);
    advance(1);
    ASSERT_TRUE(home()->table()->superview());
    EXPECT_TRUE(driver().findByText("最新更新之书1"));
    EXPECT_FALSE(driver().findByText(hint));

    // A failure once the page is shown leaves the page as it was, without the words.
    failing = true;
    // The table from the last good reply stays up, so the words would only cover books that can
    // still be opened.
    selectTab(0);
    advance(1.5);
    EXPECT_TRUE(driver().findByText("最新更新之书1"));
    EXPECT_FALSE(driver().findByText(hint));
}

TEST_F(HomeViewControllerTest, TheJoinCarriesTheTokenOnceAndKeepsTheStoredAccount) {
    // Takes back the flag set in SetUp, so that the join is sent.
    defaults().removeObjectForKey("ispost_token");
    int joins = 0;
    server_.setHandler("/appapi/login_server/app_member_login_server.php", [&](const FixtureRequest&) {
        ++joins;
        // The reply names a different account, 99 with S9, so that overwriting the stored 55 and
        // S1 would be noticed below.
        return FixtureReply{200, "<root><Lottery userid=\"99\" session=\"S9\" nickname=\"n\"/></root>"};
    });
    start();
    advance(1);
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(defaults().stringForKey("ispost_token"), "1");
    EXPECT_EQ(defaults().stringForKey("userid"), "55");
    EXPECT_EQ(defaults().stringForKey("session"), "S1");
    // A re-tap loads the page again but sends no second join, because the flag is now stored.
    selectTab(0);
    advance(1);
    EXPECT_EQ(joins, 1);
}

TEST_F(HomeViewControllerTest, AJoinReplyWithoutTheAccountDoesNotMarkTheTokenSent) {
    defaults().removeObjectForKey("ispost_token");
    server_.setReply("/appapi/login_server/app_member_login_server.php", FixtureReply{200, "<root/>"});
    start();
    advance(1);
    // The flag holds back further joins, so it may be set only when the reply carries the account;
    // status 200 alone is not enough.
    EXPECT_FALSE(defaults().stringForKey("ispost_token"));
}

TEST_F(HomeViewControllerTest, TheShelfBadgeFollowsTheStoredCount) {
    start();
    // The shelf is the third tab, index 2.
    auto badge = badgeView(*shell()->tabBar()->tabs()[2]);
    ASSERT_TRUE(badge);
    defaults().setInteger("updater_number", 4);
    selectTab(0);
    // One second here, on top of the one inside selectTab, is more than the delay of the badge, so
    // the 4 is in place before the second half begins.
    advance(1);
    EXPECT_EQ(badge->badgeValue(), 4);
    defaults().setInteger("updater_number", 6);
    // The tab is tapped directly because selectTab would let a whole second pass, and the delay
    // could no longer be seen. At 0.5 seconds after the tap the badge still shows 4; at 1.5
    // seconds the 0.8 are over and it shows 6.
    driver().tap(shell()->tabBar()->tabs()[0]);
    advance(0.2);  // the reply is in
    advance(0.3);
    EXPECT_EQ(badge->badgeValue(), 4);  // 0.8 s after the reply, not at once
    advance(1);
    EXPECT_EQ(badge->badgeValue(), 6);
}

TEST_F(HomeViewControllerTest, TheSearchButtonOpensTheSearchScreenWithoutTheTabBar) {
    start();
    // The bar's right side is one custom view that holds both buttons, so they are told apart by
    // their order.
    auto right = home()->navigationItem()->rightBarButtonItem()->customView();
    ASSERT_TRUE(right && right->subviews().size() == 2);
    // The first button opens the comment wall.
    ASSERT_TRUE(driver().tap(right->subviews()[0]));
    advance(1);
    ASSERT_EQ(stack(0)->viewControllers().size(), 2u);
    EXPECT_EQ(top(0)->className(), "HotRecommentViewController");
    // Back to the home page without an animation, so that the second button can be tapped again.
    stack(0)->popToRootViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(driver().tap(right->subviews()[1]));
    advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SearchViewController>(top(0)));
    EXPECT_FALSE(driver().isOnScreen(*shell()->tabBar()));
}

TEST_F(HomeViewControllerTest, AReplyThatIsNotXmlIsAFailureThatARetapAsksAgain) {
    // The status is 200, so only the reading of the body can tell that this is a failure.
    homeReply = "<html><body>busy";
    start();
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_FALSE(home()->table()->superview());
    homeReply = "<root>" + books("2", "推荐", 5) + books("0", "最新更新", 3) + "</root>";
    // Lets the error panel go away before the tab is tapped.
    advance(1.5);
    selectTab(0);
    advance(1);
    EXPECT_EQ(requestsTo("/reader/bc_reader_iphone_index.php").size(), 2u);
    ASSERT_TRUE(home()->table()->superview());
    EXPECT_TRUE(driver().findByText("最新更新之书1"));
}

TEST_F(HomeViewControllerTest, ARetapRightAfterTheFirstLaunchReloads) {
    // A first launch: no account and a push token not yet sent, so the joins go out while the home page
    // is shown.
    defaults().removeObjectForKey("userid");
    defaults().removeObjectForKey("session");
    defaults().removeObjectForKey("ispost_token");
    // With a push token present and no mark that it was sent, the home page has a join of its own
    // to send besides the guest's.
    defaults().setString("token", "feedface");
    int joins = 0;
    server_.setHandler("/appapi/login_server/app_member_login_server.php", [&](const FixtureRequest&) {
        ++joins;
        return FixtureReply{200, "<root><Lottery userid=\"99\" session=\"S9\" nickname=\"n\"/></root>"};
    });
    start();
    advance(1);
    ASSERT_EQ(joins, 2);  // the guest's and the one that carries the token
    // Both joins have been answered by now; neither may keep the re-tap from sending the second
    // home request.
    selectTab(0);
    advance(1);
    EXPECT_EQ(requestsTo("/reader/bc_reader_iphone_index.php").size(), 2u);
}

}  // namespace
