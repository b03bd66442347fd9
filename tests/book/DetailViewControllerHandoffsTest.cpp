// Hand-offs of the cover page: the read button at the first chapter or at the newest bookmark, the
// history rows, the latest chapter, the author link of a package's page, the screens of later work
// behind their makers, and the reading screen's cover button that opens or returns to a cover page.
#include <gtest/gtest.h>

#include "foundation/Defaults.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "tests/book/CoverTestEnv.h"
#include "tests/reader/ReadingBookFixture.h"
#include "util/CustomImageView.h"

namespace folia::test {
namespace {

// Drives the cover page from the shelf into the reading screen and other screens, checking what
// each hand-off carries: book and chapter ids, saved position and a code for where the reader came
// from. CoverTest's openFromShelf sets `page`, a test taps text or a button, and the helpers here
// read the new top of the same navigation stack. Bookmarks go straight into the shared store, so
// they must be saved before the cover page appears or reappears. The clock is manual, so
// animations and loading move on only when a test advances it.
class DetailViewControllerHandoffsTest : public CoverTest {
protected:
    DetailViewControllerHandoffsTest() {
        server.setHandler(readingbook::kChapterPath, readingbook::chapterReply);
        // The reading screen's one-time tip was seen already.
        fnd::Defaults::standard().setString("isaddtip", "yes");
    }
    // Null when the top screen is of another type, so tests assert the result before using it.
    std::shared_ptr<TurnPageViewController> reader() const {
        return std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
    }
    // The chapter name is fixed whatever id is passed: a bookmark saved for "c2" is still found on
    // screen as "第三章".
    static void saveOnline(const std::string& chapter, int p1, int p2) {
        data store;
        store
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                "42", "山海", chapter, "第三章", std::string("木子"), std::string("8000000"), std::string(""),
                "3%", p1, p2, "test");
    }
    // The package file name goes where an online bookmark has its chapter id. Bag "2" and
    // positions 7 and 8 are fixed, and the test of the newest bookmark expects "2" and 7 back from
    // the reading screen.
    static void saveLocal(const std::string& file) {
        data store;
        store
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                "42", "山海", file, "包中一章", std::string("木子"), std::string("2"), 7, 8, "test");
    }
    // Waits until the reading screen shows its chapter.
    void waitForChapter(const std::shared_ptr<TurnPageViewController>& screen) {
        ASSERT_TRUE(screen);
        // The predicate moves the manual clock itself, 0.05 at each check, because nothing else
        // advances it while waiting. Both halves must hold: the screen has a service and the view
        // with the wheel's tag has gone.
        ASSERT_TRUE(driver().waitFor([&] {
            driver().advance(0.05);
            return screen->currentService() != nullptr &&
                   !screen->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag);
        }));
        driver().advance(3);
    }
    // The reading screen's "封面" button in its top menu.
    static std::shared_ptr<ui::View> coverButton(const TurnPageViewController& screen) {
        // Looks only at direct subviews of the top menu and compares the normal-state title; with
        // no match it returns null.
        for (auto& sub : screen.topMenu()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub);
                button && button->titleForState(ui::ControlState::Normal) == "封面")
                return button;
        return nullptr;
    }
    void tapMiddle() { driver().tap(gfx::Point{160, 240}), driver().advance(0.5); }
};

TEST_F(DetailViewControllerHandoffsTest,
       WithoutABookmarkTheReadButtonStartsAtTheFirstChapterOfTheRepliedBook) {
    // The shelf lists book 42 but the reply names 77, so the id seen below can only come from the
    // reply. "<BookId>42" is 10 characters long, which is the count replaced; the second
    // coverOf("") builds the same text, so its offset fits the first.
    coverReply = coverOf("").replace(coverOf("").find("<BookId>42"), 10, "<BookId>77");
    openFromShelf();
    ASSERT_TRUE(driver().tapText("开始阅读"));
    auto opened = reader();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->bookId(), "77");
    EXPECT_EQ(opened->chapterId(), "c1");
    EXPECT_EQ(opened->jumpFrom(), TurnPageViewController::kFromCoverRead);
    EXPECT_EQ(opened->param1(), 0);
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(DetailViewControllerHandoffsTest, WithoutAFirstChapterTheReadButtonSaysThePackageIsBroken) {
    std::string cover = coverOf("");
    // 35 is the length of the whole element: 16 for the opening tag, 2 for "c1" and 17 for the
    // closing tag. Removing it all leaves the reply without the element rather than with an empty
    // one.
    cover.replace(cover.find("<ChapteridFirst>c1</ChapteridFirst>"), 35, "");
    coverReply = cover;
    openFromShelf();
    ASSERT_TRUE(driver().tapText("开始阅读"));
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "对不起，书包已损坏..");
    EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(DetailViewControllerHandoffsTest,
       TheReadButtonContinuesAtTheNewestBookmarkAndEachHistoryRowOpensItsOwn) {
    saveOnline("c3", 5, 6);
    // Ten seconds make the package bookmark clearly the newer one, while both times still read
    // 12:00.
    headless.clock().advance(10);
    saveLocal("0005.txt");
    openFromShelf();
    EXPECT_TRUE(driver().findByText("继续阅读"));
    ASSERT_EQ(page->bookTagListArr().size(), 2u);
    EXPECT_NEAR(page->headerView()->frame().height(), 191.33 + 75 + 10, 1e-9);
    EXPECT_TRUE(driver().findByText("包中一章"));
    EXPECT_TRUE(driver().findByText("今天 12:00"));

    // The newest is the package position; opening it clears the book's update flag.
    data store;
    // Raises the flag first, so that the zeros checked after the tap show that opening the book
    // cleared it.
    store.setIsupdateIsupdateFromFunc(std::string("42"), 1, "test");
    ASSERT_TRUE(driver().tapText("继续阅读"));
    auto local = reader();
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isLocal());
    EXPECT_EQ(local->bagId(), "2");
    EXPECT_EQ(local->chapFilename(), "0005.txt");
    EXPECT_EQ(local->bookIdLocal(), "42");
    EXPECT_EQ(local->param1(), 7);
    EXPECT_TRUE(local->isIntoFromMark());
    for (auto& mark : store.getAllBookMarkOfBookidFromFunc(std::string("42"), "test"))
        EXPECT_EQ(mark->isupdate, 0);
    settle();
    closeAlerts();  // the package is not on the device
    nav->popToViewControllerAnimated(page, false);
    settle();

    // This row is the older, online bookmark, so the tap shows that a row opens its own position
    // (c3, 5, 6) and not the newest one. The origin code is that of the history, not of the read
    // button.
    ASSERT_TRUE(driver().tapText("第三章"));
    auto online = reader();
    ASSERT_TRUE(online);
    EXPECT_FALSE(online->isLocal());
    EXPECT_EQ(online->chapterId(), "c3");
    EXPECT_EQ(online->jumpFrom(), TurnPageViewController::kFromHistory);
    EXPECT_EQ(online->param1(), 5);
    EXPECT_EQ(online->param2(), 6);
}

TEST_F(DetailViewControllerHandoffsTest, ComingBackFromTheReadingScreenShowsTheBookmarkJustSaved) {
    openFromShelf();
    EXPECT_FALSE(page->historyBgView());
    saveOnline("c2", 1, 2);
    // Any screen pushed over the page and popped again makes it reappear, which is when it picks
    // up the bookmark saved meanwhile; no real reading screen is needed.
    nav->pushViewControllerAnimated(ui::make<ui::ViewController>(), false);
    nav->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(page->historyBgView());
    EXPECT_TRUE(driver().findByText("继续阅读"));
    EXPECT_TRUE(driver().findByText("第三章"));
}

TEST_F(DetailViewControllerHandoffsTest, TheLatestChapterOpensInANewReadingScreen) {
    openFromShelf();
    ASSERT_TRUE(driver().tapText("最新一章"));
    auto latest = reader();
    ASSERT_TRUE(latest);
    // The id c95 comes from the LastedChapters element of coverOf, while the tap was on that
    // chapter's title.
    EXPECT_EQ(latest->chapterId(), "c95");
    EXPECT_EQ(latest->jumpFrom(), TurnPageViewController::kFromCoverLatest);
}

TEST_F(DetailViewControllerHandoffsTest,
       LaterScreensOpenOnlyThroughTheirMakersAndAPackagesPageNamesThePackagesAuthor) {
    openFromShelf();
    // Nothing installed: the links open nothing.
    ASSERT_TRUE(driver().tapText("木子"));
    ASSERT_TRUE(driver().tapText("内容源"));
    ASSERT_TRUE(driver().tap(page->writeSomeThingButton()));
    // CoverTest's constructor installed null makers for these screens, so the three taps leave the
    // stack as it was.
    EXPECT_EQ(nav->topViewController(), page);

    std::vector<std::string> opened;
    // Records what a maker was asked for and returns a blank screen to push. The makers below
    // capture these locals by reference, so they may run only while this test body does.
    auto screen = [&](const std::string& what) {
        opened.push_back(what);
        return ui::make<ui::ViewController>();
    };
    ScreenRegistry::install<screen::AuthorWorks>(
        [&](const screen::AuthorWorks& r) { return screen(r.authorId + " " + r.title.value_or("")); });
    ScreenRegistry::install<screen::SourcePage>([&](const screen::SourcePage& r) {
        return screen(r.bookId + " " + r.sourceId + " [" + r.authorName + "]");
    });
    ScreenRegistry::install<screen::CommentEditor>(
        [&](const screen::CommentEditor& r) { return screen("write " + r.bookId); });
    ASSERT_TRUE(driver().tapText("木子"));
    nav->popToViewControllerAnimated(page, false);
    ASSERT_TRUE(driver().tapText("内容源"));
    nav->popToViewControllerAnimated(page, false);
    ASSERT_TRUE(driver().tap(page->writeSomeThingButton()));
    // The brackets make an empty author name visible: the source link passes none for a page
    // opened from the shelf.
    EXPECT_EQ(opened, (std::vector<std::string>{"a7 作者-木子", "42 160 []", "write 42"}));

    // A page opened from a package's chapter names the package's author.
    opened.clear();
    nav->popToViewControllerAnimated(page, false);
    // The bag's author differs from the one in the cover reply. The link still reads "木子", yet the
    // request must carry p9 and "包作者", which shows that the bag wins on a local page.
    auto bag = std::make_shared<BagItem>();
    bag->setAuthorId("p9");
    bag->setAuthorName("包作者");
    auto local = ui::make<DetailViewController>();
    local->setBookId("42");
    local->setIsLocal(true);
    local->setBagItem(bag);
    nav->pushViewControllerAnimated(local, false);
    settle();
    ASSERT_TRUE(spinUntil([&] { return local->headerView() != nullptr; }));
    page = local;
    ASSERT_TRUE(driver().tapText("木子"));
    EXPECT_EQ(opened, (std::vector<std::string>{"p9 作者-包作者"}));
}

// The author link opens the author's works named by the cover page; a first page that fails leaves them
// with that name as their title and the words saying how to ask again.
TEST_F(DetailViewControllerHandoffsTest, TheAuthorsWorksLeftEmptyByAFailureKeepTheTitleTheCoverPageGave) {
    // CoverTest's constructor replaced the author's works maker with null after installing the
    // hand-offs; installing them again brings the real screen back.
    AppDelegate::installScreenHandoffs();
    server.setHandler("/qxso_author_production.php",
                      [](const FixtureRequest&) { return FixtureReply{200, "", "text/xml", {}, 0, true}; });
    openFromShelf();
    ASSERT_TRUE(driver().tapText("木子"));
    settle();
    auto works = nav->topViewController();
    ASSERT_EQ(works->className(), "OnlyTheAuthorViewController");
    ASSERT_TRUE(advanceUntil([&] { return driver().findByText("加载失败，请上拉重试") != nullptr; }, 2));
    EXPECT_EQ(works->title(), "作者-木子");
    EXPECT_EQ(field(server.lastRequest(), "authorid"), "a7");
}

// No screen places the comment count; placed on a cover page with the page as its delegate, its tap
// opens that book's comments.
TEST_F(DetailViewControllerHandoffsTest, TheCommentCountOnACoverPageOpensTheBooksComments) {
    std::vector<std::string> lists;
    ScreenRegistry::install<screen::CommentList>([&](const screen::CommentList& list) {
        lists.push_back(list.bookId);
        return ui::make<ui::ViewController>();
    });
    openFromShelf();
    // The view gets only a frame and the text "12", with no book id, so the "42" recorded below
    // must come from the page acting as its delegate.
    auto count = ui::make<CustomImageView>(gfx::Rect{0, 300, 320, 44}, "12");
    count->setUserInteractionEnabled(true);
    count->setCustomImgViewDelegate(std::dynamic_pointer_cast<CustomImgViewDelegate>(page));
    page->view()->addSubview(count);
    ASSERT_TRUE(driver().tap(count));
    EXPECT_EQ(lists, (std::vector<std::string>{"42"}));
    settle();
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(DetailViewControllerHandoffsTest,
       TheReadingScreensCoverButtonReturnsToTheCoverPageBelowOrOpensANewOne) {
    coverReply = coverOf("").replace(coverOf("").find("<BookId>42"), 10, "<BookId>77");
    openFromShelf();
    ASSERT_TRUE(driver().tapText("开始阅读"));
    waitForChapter(reader());
    closeAlerts();
    tapMiddle();
    ASSERT_TRUE(driver().tap(coverButton(*reader())));
    settle();
    EXPECT_EQ(nav->topViewController(), page);
    // The shelf and the cover page. Opening another cover page instead of returning would have
    // left more screens on the stack.
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // A reading screen without a cover page below opens one for its book, told it came from reading.
    nav->popToRootViewControllerAnimated(false);
    auto alone = ui::make<TurnPageViewController>();
    alone->setBookId("77");
    alone->setChapterId("c1");
    nav->pushViewControllerAnimated(alone, false);
    waitForChapter(alone);
    closeAlerts();
    tapMiddle();
    // Drops the requests made so far, so the one examined at the end was made after the tap.
    server.clearRequests();
    ASSERT_TRUE(driver().tap(coverButton(*alone)));
    settle();
    auto opened = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->BookId(), "77");
    // The cover reply names the book "山海", so this name was handed over by the reading screen,
    // which had itself been given only the two ids.
    EXPECT_EQ(opened->BookName(), "唐诗");
    EXPECT_EQ(opened->fromeWhere(), "2");
    // The header appears once the cover reply has been handled, so by then the request carrying
    // the origin "2" has reached the server.
    ASSERT_TRUE(spinUntil([&] { return opened->headerView() != nullptr; }));
    EXPECT_EQ(field(server.lastRequest(), "fr_cover_type"), "2");
}

}  // namespace
}  // namespace folia::test
