// The cover page opened from the shelf's followed books: the order of its first requests, what the cover
// reply builds, the reply dispatch and its failures, the guide picture, the header's times, stars,
// follow and collect, and the back and home buttons.
#include <gtest/gtest.h>

#include "foundation/Defaults.h"
#include "tests/book/CoverTestEnv.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"

namespace folia::test {
namespace {

// Opens a book's cover page in a headless window against a scripted server, then checks what was
// sent, what is on screen and what was stored. A test that changes a reply or a stored value does
// so before the page opens or the button is tapped, because the page reads them at that moment.
// Replies and panels come later, so the tests spin or step the headless clock until the expected
// state appears and only then check the rest. The two time tests need no page and call its static
// text functions with fixed moments.
class DetailViewControllerTest : public CoverTest {};

TEST_F(DetailViewControllerTest, FromTheFollowedBooksTheUpdateMarkIsClearedBeforeTheCoverIsAsked) {
    openFromShelf();
    std::vector<std::string> calls;
    // The shelf fetches its followed books from the same path with act=list, so those requests are
    // left out. What remains is the page's own traffic, in the order it was sent.
    for (auto& request : server.requests())
        if (request.path != "/reader/bc_reader_update_remind.php" || field(request, "act") != "list")
            calls.push_back(request.path + " " + field(request, "act"));
    // The cover request has no act, so its entry ends in the joining space. Comparing the whole
    // vector also rules out a second mark or a second cover request.
    ASSERT_EQ(calls, (std::vector<std::string>{"/reader/bc_reader_update_remind.php ilook",
                                               "/reader/bc_cover.php "}));
    const FixtureRequest cover = server.lastRequest();
    EXPECT_EQ(field(cover, "bookId"), "42");
    // A value that is not set travels as the text "(null)", here and for the session below, and
    // not as an empty or absent field.
    EXPECT_EQ(field(cover, "fr_cover_type"), "(null)");
    EXPECT_EQ(field(cover, "user_id"), "8000000");
    EXPECT_EQ(field(cover, "session"), "(null)");
    EXPECT_EQ(field(cover, "bbs_num"), "8");
    EXPECT_EQ(cover.method, "GET");

    EXPECT_EQ(page->title(), "山海");
    EXPECT_TRUE(driver().findByText("开始阅读"));
    EXPECT_TRUE(driver().findByText("第95章"));
    EXPECT_TRUE(driver().findByText("最新一章"));
    EXPECT_NEAR(page->headerView()->frame().height(), 191.33, 1e-9);
    EXPECT_FALSE(page->writeSomeThingButton()->isHidden());
    EXPECT_EQ(page->whichBtnClick(), 0);
    EXPECT_GT(shell->tabBar()->frame().y(), 460);
}

TEST_F(DetailViewControllerTest, TheCoverRequestCarriesTheStoredSessionAndUserAsWholeValues) {
    // The session holds the characters that divide a URL. Sent unescaped, its "&bbs=none" would
    // read as a field of its own and "#1" would end the query, so both the session and bbs are
    // checked below. The empty user id must fall back to 8000000, as an unset one does.
    fnd::Defaults::standard().setString("session", "s&bbs=none#1");
    fnd::Defaults::standard().setString("userid", "");
    openFromShelf();
    const FixtureRequest cover = server.lastRequest();
    ASSERT_EQ(cover.path, "/reader/bc_cover.php");
    EXPECT_EQ(field(cover, "session"), "s&bbs=none#1");
    EXPECT_EQ(field(cover, "bbs"), "pinglun");
    EXPECT_EQ(field(cover, "user_id"), "8000000");
}

TEST_F(DetailViewControllerTest, TheFirstCoverShowsTheIntroductionGuideUntilItIsTappedAway) {
    showShelf();
    ASSERT_TRUE(driver().tapText("山海"));
    page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
    // The guide is looked up in the window by tag 1000 and not in the page's view. The same
    // number, as text, is what JJ_mark holds once the guide has been tapped away.
    ASSERT_TRUE(spinUntil([&] { return window->viewWithTag(1000) != nullptr; }));
    auto guide = std::dynamic_pointer_cast<ui::ImageView>(window->viewWithTag(1000));
    EXPECT_EQ(guide->image(), gfx::Image::named("cover_jj_ip4.png"));
    ASSERT_TRUE(driver().tap(guide));
    EXPECT_FALSE(window->viewWithTag(1000));
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("JJ_mark"), "1000");

    // A book with a bookmark shows the other picture, while the key is not yet set.
    fnd::Defaults::standard().removeObjectForKey("JJ_mark");
    data store;
    store
        .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
            "42", "山海", "c3", "第三章", std::string("木子"), std::string("8000000"), std::string(""), "3%",
            5, 6, "test");
    // This page is pushed by hand with only a book id. The bookmark and the removed key must both
    // be in place before the push, since they decide whether a guide appears and which picture it
    // has.
    auto second = ui::make<DetailViewController>();
    second->setBookId("42");
    nav->pushViewControllerAnimated(second, false);
    ASSERT_TRUE(spinUntil([&] { return window->viewWithTag(1000) != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(window->viewWithTag(1000))->image(),
              gfx::Image::named("cover_sd_ip4.png"));
}

TEST_F(DetailViewControllerTest, AFailedUpdateMarkCallSendsNoCoverRequestAndShowsTheErrorPanel) {
    failing = true;
    // With an empty list the shelf has no row to tap, so the page is built by hand below.
    // setCover_isRead(true) stands in for the tap and makes the page send the update mark before
    // the cover.
    listReply = "";
    app->setChose(2);
    // The call is qualified because the fixture has a showShelf of its own, which would hide the
    // free function here. The tie fills the fixture's members, which the lines below use.
    std::tie(window, shelf, nav, shell) = folia::test::showShelf(*app);
    auto opened = ui::make<DetailViewController>();
    opened->setBookId("42");
    opened->setCover_isRead(true);
    nav->pushViewControllerAnimated(opened, false);
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    driver().advance(0);
    for (auto& request : server.requests()) EXPECT_NE(request.path, "/reader/bc_cover.php");
    EXPECT_FALSE(opened->headerView());
    EXPECT_TRUE(opened->writeSomeThingButton()->isHidden());
}

TEST_F(DetailViewControllerTest, WithoutABookIdNothingIsAskedAndTheReaderIsTold) {
    app->setChose(0);
    std::tie(window, shelf, nav, shell) = folia::test::showShelf(*app);
    // The shelf has already sent requests of its own. Clearing them lets the count of 0 at the end
    // speak for the page alone.
    server.clearRequests();
    nav->pushViewControllerAnimated(ui::make<DetailViewController>(), false);
    // This stops the test when there is no alert, so the index on the next line is never out of
    // range.
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "数据有误，请重新刷新数据..");
    driver().advance(0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DetailViewControllerTest, AReplyThatIsNotAboutABookIsAFailureWithoutAHeader) {
    showShelf();
    // Only the first text fails as XML. The other two are well formed but hold no book, so parsing
    // without an error is not enough for a reply to count as a cover.
    for (const char* text : {"not xml at all", "<root/>", "<html><body>busy</body></html>"}) {
        SCOPED_TRACE(text);
        coverReply = text;
        // The shelf takes taps again once the popped page's panel has gone.
        ASSERT_TRUE(advanceUntil([&] { return driver().tapText("山海"); }, 5));
        page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        // The panel shows for a moment only: step the clock until it does.
        ASSERT_TRUE(advanceUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }, 2));
        EXPECT_FALSE(page->headerView());
        // "56年前" is what updateTimeText gives when there is no time. Finding it would mean that a
        // header had been built from an empty reply.
        EXPECT_FALSE(driver().findByText("56年前", true));
        EXPECT_TRUE(driver().alerts().empty());
        nav->popToRootViewControllerAnimated(false);
        settle();
        headless.clock().advance(1.5);
    }
    // Opened again once the server answers soundly, the page is whole.
    coverReply = coverOf("");
    ASSERT_TRUE(advanceUntil([&] { return driver().tapText("山海"); }, 5));
    page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    settle();
    ASSERT_TRUE(spinUntil([&] { return page->headerView() != nullptr; }));
    EXPECT_EQ(page->title(), "山海");
}

// The page asks for its cover once: left empty by a failure, it keeps its title and says that going back
// and opening the book again asks again.
TEST_F(DetailViewControllerTest, APageLeftEmptyByAFailureKeepsItsTitleAndSaysToOpenTheBookAgain) {
    const char* const words = "加载失败，请返回后重新打开本书";
    const FixtureReply dropped{200, "", "text/xml", {}, 0, true};
    showShelf();
    // Each round fails one step later: the mark gets no usable answer, then the mark passes and
    // the cover is dropped, then the cover arrives as the text "busy". The page must end up the
    // same in all three.
    for (const char* failed : {"update mark", "cover", "unreadable cover"}) {
        SCOPED_TRACE(failed);
        const std::string which = failed;
        // The name is captured by value because the handler outlives the loop body that declares
        // it: it stays installed until it is replaced, in the next round or after the loop. The
        // list is answered in every round, as the shelf would otherwise have no row to tap.
        server.setHandler("/reader/bc_reader_update_remind.php", [&, which](const FixtureRequest& request) {
            const std::string act = field(request, "act");
            if (act == "list") return reply(listReply);
            return which == "update mark" ? dropped : reply(seenReply);
        });
        server.setHandler("/reader/bc_cover.php", [&, which](const FixtureRequest&) {
            return which == "cover" ? dropped
                                    : reply(which == "unreadable cover" ? "busy" : coverReply.get());
        });
        ASSERT_TRUE(advanceUntil([&] { return driver().tapText("山海"); }, 5));
        page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        ASSERT_TRUE(advanceUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }, 2));
        EXPECT_TRUE(driver().findByText(words));
        // This is the title the page has before any cover is read. A cover that is read replaces
        // it with the book's name, as the last open below shows.
        EXPECT_EQ(page->title(), "书籍信息");
        EXPECT_FALSE(page->headerView());
        nav->popToRootViewControllerAnimated(false);
        settle();
        headless.clock().advance(1.5);
    }
    // Opened again once the server answers, the page is whole and says nothing of the failure.
    server.setHandler("/reader/bc_reader_update_remind.php", [&](const FixtureRequest& request) {
        return reply(field(request, "act") == "list" ? listReply : seenReply.get());
    });
    server.setHandler("/reader/bc_cover.php", [&](const FixtureRequest&) { return reply(coverReply); });
    ASSERT_TRUE(advanceUntil([&] { return driver().tapText("山海"); }, 5));
    page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->headerView() != nullptr; }));
    dismissGuides();
    EXPECT_EQ(page->title(), "山海");
    EXPECT_FALSE(driver().findByText(words));
}

TEST_F(DetailViewControllerTest, TheUpdateTimeCountsBackInMinutesHoursDaysWeeksMonthsAndYears) {
    const std::string at = "2025-12-18 12:00:00";
    const double then = kNoon;
    // The cases sit on both sides of each change of unit, and parts of a unit are dropped: 3599
    // seconds is still 59 minutes. Weeks run from 7 days up to 28, a month is 28 days and a year
    // 365, so 364 days give 364 / 28 = 13 months and one day more gives 1 year. A time in the
    // future gives an empty text.
    struct Case {
        double ago;
        const char* text;
    } cases[] = {
        {59 * 60, "59分钟前"},     {3599, "59分钟前"},      {3600, "1小时前"},
        {23.5 * 3600, "23小时前"}, {86399, "23小时前"},     {86400, "1天前"},
        {6.9 * 86400, "6天前"},    {7 * 86400, "1周前"},    {27 * 86400, "3周前"},
        {28 * 86400, "1月前"},     {364 * 86400, "13月前"}, {365 * 86400, "1年前"},
        {400 * 86400, "1年前"},    {0, "0分钟前"},          {-1, ""},
    };
    for (const Case& one : cases)
        EXPECT_EQ(DetailViewController::updateTimeText(at, then + one.ago), one.text) << one.ago;
    // The result fits a missing time counted from the start of 1970: about 20440 days lie between,
    // and 20440 / 365 = 56, although only 55 calendar years have passed.
    EXPECT_EQ(DetailViewController::updateTimeText(std::nullopt, then), "56年前");
}

TEST_F(DetailViewControllerTest, AReadingTimeIsTodayOrYesterdayBy24HourSpansThenADateInTheLocalZone) {
    const double now = kNoon;  // 12:00 in Shanghai
    // The day word follows the elapsed seconds and not the calendar. At 12:00, 13 hours ago was
    // 23:00 the evening before, yet it reads as today; yesterday covers 86400 to 172799 seconds.
    // Later than that the date is shown, and the year joins it from 365 days on, so 364 days ago
    // is "12-19" although it lies in the year before.
    struct Case {
        double ago;
        const char* text;
    } cases[] = {
        {0, "今天 12:00"},
        {86399, "今天 12:00"},
        {86400, "昨天 12:00"},
        {13 * 3600, "今天 23:00"},
        {172799, "昨天 12:00"},
        {172800, "12-16 12:00"},
        {364 * 86400, "12-19 12:00"},
        {365 * 86400, "2024-12-18 12:00"},
        {-5, ""},
    };
    // The time is passed as text, the way std::to_string writes a double, so the function must
    // accept seconds with decimals.
    for (const Case& one : cases)
        EXPECT_EQ(DetailViewController::readingTimeText(std::to_string(now - one.ago), now), one.text)
            << one.ago;
}

TEST_F(DetailViewControllerTest, HalfTheRatingRoundedUpLightsTheStars) {
    // A rating of 7 gives 3.5 and so 4 stars, and 1 gives 0.5 and so 1 star. A rating that is
    // unset or not a number lights none.
    for (auto [groom, lit] : std::vector<std::pair<std::optional<std::string>, int>>{
             {"7", 4}, {"10", 5}, {"0", 0}, {"1", 1}, {std::nullopt, 0}, {"x", 0}})
        EXPECT_EQ(DetailViewController::litStars(groom), lit) << groom.value_or("unset");
    openFromShelf();  // rating 7
    // Stars are told apart by their picture alone, so the count covers just those image views in
    // the header that show the lit one.
    int lit = 0;
    for (auto& sub : page->headerView()->subviews())
        if (auto star = std::dynamic_pointer_cast<ui::ImageView>(sub);
            star && star->image() == gfx::Image::named("cover_star_1.png"))
            ++lit;
    EXPECT_EQ(lit, 4);
    EXPECT_TRUE(driver().findByText("59分钟前"));
}

TEST_F(DetailViewControllerTest, FollowAndUnfollowGoToTheServerAndTheStoreKeepsTheAnswer) {
    openFromShelf();
    auto follow = page->pursueButton();
    ASSERT_TRUE(follow);
    EXPECT_FALSE(follow->state);
    EXPECT_EQ(follow->imageForState(ui::ControlState::Normal), gfx::Image::named("cover_ZG_2.png"));
    ASSERT_TRUE(driver().tap(follow));
    ASSERT_TRUE(spinUntil([&] { return follow->state; }));
    EXPECT_EQ(field(server.lastRequest(), "act"), "add");
    EXPECT_EQ(field(server.lastRequest(), "bid"), "42");
    // This object is separate from whatever the page uses, so the checks prove that the answer
    // reached the shared storage and not just the button.
    data store;
    EXPECT_EQ(store.getRealDataWithBookIdAndUserId("42", "8000000"), "s77");

    ASSERT_TRUE(driver().tap(follow));
    ASSERT_TRUE(spinUntil([&] { return !follow->state; }));
    // Unfollowing names the id the store kept from the follow, s77, and not the book's id. The
    // store then holds "0", which is its mark for a book that is not followed.
    EXPECT_EQ(field(server.lastRequest(), "act"), "minus");
    EXPECT_EQ(field(server.lastRequest(), "id"), "s77");
    EXPECT_EQ(store.getRealDataWithBookIdAndUserId("42", "8000000"), "0");
}

TEST_F(DetailViewControllerTest, TheEleventhFollowIsRefusedAndOtherRefusalsAreNetworkErrors) {
    // No ten follows are made first: the limit is the server's to judge, and state 2 in its reply
    // is what brings the message. State 0 gets the general error, and in both cases the button
    // must stay unfollowed.
    for (auto [reply, message] : std::vector<std::pair<std::string, std::string>>{
             {"<root><state>2</state></root>", "抱歉！目前只能追更10本书籍！"},
             {"<root><state>0</state></root>", "网络错误.."}}) {
        followReply = reply;
        openFromShelf();
        ASSERT_TRUE(driver().tap(page->pursueButton()));
        ASSERT_TRUE(spinUntil([&] { return !driver().alerts().empty(); }));
        EXPECT_EQ(driver().alerts().back().message, message);
        EXPECT_FALSE(page->pursueButton()->state);
        EXPECT_EQ(page->pursueButton()->imageForState(ui::ControlState::Normal),
                  gfx::Image::named("cover_ZG_2.png"));
        // The alert is closed before the next round, whose wait for any alert would otherwise be
        // met by this one.
        driver().pressAlertButton("确定");
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(DetailViewControllerTest, TheStoredCollectionWinsOverTheReplyAndCollectingGoesBothWays) {
    coverReply = coverOf("<collection>1</collection><ColId>k1</ColId>");
    data store;
    // A stored "0" is an answer in its own right, meaning not collected. It must win over the
    // reply's collection of 1, so the button starts off.
    store.setBookIdUserIdWithColId("42", "8000000", std::string("0"));
    openFromShelf();
    auto collect = page->collectButton();
    EXPECT_FALSE(collect->state);
    EXPECT_EQ(collect->imageForState(ui::ControlState::Normal), gfx::Image::named("cover_noCollect.png"));
    ASSERT_TRUE(driver().tap(collect));
    ASSERT_TRUE(spinUntil([&] { return collect->state; }));
    EXPECT_EQ(field(server.lastRequest(), "action"), "plus");
    EXPECT_EQ(store.getRealCollectionDataWithBookIdAndUserId("42", "8000000"), "k5");
    ASSERT_TRUE(driver().tap(collect));
    ASSERT_TRUE(spinUntil([&] { return !collect->state; }));
    // The id sent is k5, which collecting put in the store, and not the k1 that came with the
    // cover.
    EXPECT_EQ(field(server.lastRequest(), "col_id"), "k5");
    EXPECT_EQ(store.getRealCollectionDataWithBookIdAndUserId("42", "8000000"), "0");
}

// A reply that does not parse says nothing of the request it answers, even after one that said "done".
TEST_F(DetailViewControllerTest, ACollectReplyThatDoesNotParseIsANetworkErrorAfterEarlierSuccesses) {
    data store;
    store.setBookIdUserIdWithColId("42", "8000000", std::string("0"));
    openFromShelf();
    auto collect = page->collectButton();
    ASSERT_TRUE(driver().tap(collect));
    ASSERT_TRUE(spinUntil([&] { return collect->state; }));
    // Collecting and then removing leaves the button off, with a successful reply as the last one
    // read. A result left over from it would make the spoilt replies below look like successes.
    ASSERT_TRUE(driver().tap(collect));
    ASSERT_TRUE(spinUntil([&] { return !collect->state; }));
    // Each is the network's failure: the panel says so and the button and the store stay as they were.
    for (const char* spoilt :
         {"<html>busy</html", "not xml at all", "<root/>", "<html><body>502</body></html>"}) {
        collectReply = spoilt;
        uncollectReply = spoilt;
        ASSERT_TRUE(driver().tap(collect));
        // Finding the panel's text is not enough, since a view can be in the tree without being
        // visible. The panel must be on screen in this round.
        ASSERT_TRUE(spinUntil([&] {
            auto panel = driver().findByText("哎呀，网络好像有问题");
            return panel && driver().isOnScreen(*panel);
        })) << spoilt;
        EXPECT_TRUE(driver().alerts().empty()) << spoilt;
        // The clock moves on before the checks, so a late change to the button would show, and the
        // next round does not meet this round's panel.
        headless.clock().advance(2);
        EXPECT_FALSE(collect->state) << spoilt;
        EXPECT_EQ(store.getRealCollectionDataWithBookIdAndUserId("42", "8000000"), "0") << spoilt;
    }
}

TEST_F(DetailViewControllerTest, ACompletedBookHasNoFollowButtonAndItsCollectButtonMovesRight) {
    // This test stores no collection for the book, so the reply's collection of 1 decides and the
    // button starts on, unlike in the test where a stored "0" wins.
    coverReply = coverOf("<collection>1</collection>", "完结");
    openFromShelf();
    EXPECT_FALSE(page->pursueButton());
    EXPECT_EQ(page->collectButton()->frame().x(), 40);
    EXPECT_TRUE(page->collectButton()->state);
}

TEST_F(DetailViewControllerTest, BackReturnsToTheShelfWithItsTabBarAndHomeSelectsTheFirstTab) {
    openFromShelf();
    // The bar item wraps a custom view, so the tap goes to that view. The clock step after it
    // gives the animated return time to finish before the top page is checked.
    auto back = page->navigationItem()->leftBarButtonItem()->customView();
    ASSERT_TRUE(driver().tap(back));
    headless.clock().advance(1);
    EXPECT_EQ(nav->topViewController(), shelf);
    EXPECT_FALSE(shell->tabBar()->isHidden());

    // The shelf asks for its followed books again on coming back; the row returns with the reply.
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("山海") != nullptr; }));
    ASSERT_TRUE(driver().tapText("山海"));
    page = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
    ASSERT_TRUE(spinUntil([&] { return page->headerView() != nullptr; }));
    auto home = page->navigationItem()->rightBarButtonItem()->customView();
    ASSERT_TRUE(home->isUserInteractionEnabled());
    // The tap lands on the first view inside the home item, which is why the item itself must
    // accept touches. Home does two things: it selects the first tab and also empties this stack
    // down to the shelf.
    ASSERT_TRUE(driver().tap(home->subviews().front()));
    headless.clock().advance(1);
    EXPECT_EQ(shell->selectedIndex(), 0u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace folia::test
