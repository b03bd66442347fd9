// The cover page's four tabs reached by their tab buttons: the introduction's facts, folded synopsis and
// comments; the catalogue's page bar, volumes and replies for a tab already left; the packages' states,
// quota and deletions; and the book lists.
#include <gtest/gtest.h>

#include "book/DetailBookListViewController.h"
#include "foundation/Defaults.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "tests/book/CoverTestEnv.h"
#include "tests/support/DumpFile.h"

namespace folia::test {
namespace {

// Walks the cover page from tab to tab with scripted replies and checks rows, header heights, the
// page bar and the requests sent. The usual round is to set the replies, open the page from the
// shelf, read the request count, tap, and let waitForReply() wait for that count to grow.
// Catalogue replies are keyed by volume and page, so "/2" is page 2 outside a volume and "32/1" is
// page 1 of volume 32. Tests that open the page once per case pop back to the shelf after each, so
// that the next case opens it anew.
class DetailViewControllerTabsTest : public CoverTest {
protected:
    // ItemCount_sum is n + 10, apart from the number of comments sent, so a test can tell which of
    // the two a label uses: six comments show as 16评论.
    static std::string comments(int n) {
        std::string out = "<BbsInfos ItemCount_sum=\"" + std::to_string(n + 10) + "\">";
        for (int i = 0; i < n; ++i)
            out += "<Bbs BbsId=\"" + std::to_string(i) + "\" BbsIdUserName=\"友" + std::to_string(i) +
                   "\" BbsContent=\"好看\" BbsTime=\"12-01\"/>";
        return out + "</BbsInfos>";
    }
    // The page bar counts by total, while count is how many entries this reply holds; the two need
    // not agree. chapters(65, 61, 5) gives entries c61 to c65 of a catalogue of 65. The volume
    // tests pass a non-empty gather.
    static std::string chapters(int total, int from, int count, const std::string& gather = "") {
        std::string out =
            "<Chapters GatherId=\"" + gather + "\" TotalCount=\"" + std::to_string(total) + "\">";
        for (int i = from; i < from + count; ++i)
            out += "<Book ChapterId=\"c" + std::to_string(i) + "\" BookChapter=\"第" + std::to_string(i) +
                   "章\"/>";
        return out + "</Chapters>";
    }
    std::vector<std::string> barTitles() {
        std::vector<std::string> out;
        if (!page->chapterScroview()) return out;
        for (auto& sub : page->chapterScroview()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub))
                out.push_back(button->titleForState(ui::ControlState::Normal).value_or(""));
        return out;
    }
    // The title of the lit page button, or "" when none is lit or the bar is not shown.
    std::string litPage() {
        // A bar of width 0 is a hidden one. It may still hold buttons, so the width is looked at
        // before them.
        if (!page->chapterScroview() || page->chapterScroview()->frame().width() == 0) return "";
        for (auto& sub : page->chapterScroview()->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub);
                button && button->backgroundImageForState(ui::ControlState::Normal) ==
                              gfx::Image::named("cover_ml_2.png"))
                return button->titleForState(ui::ControlState::Normal).value_or("");
        return "";
    }
    // Whether the bar's buttons can be seen.
    bool barOnScreen() {
        // The package grid has a button titled 1-30 too, so this tells of the bar only while no
        // packages are listed.
        auto button = driver().findByText("1-30");
        return button && driver().isOnScreen(*button);
    }
    // Waits for the request count to grow and for the page to take the reply.
    void waitForReply(size_t before) {
        // The caller reads the count before its tap. The count grows when the server sees the
        // request, so the page still needs the advance to take the reply, and a guide that came up
        // with the tab is then tapped away.
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > before; }));
        driver().advance(0);
        dismissGuides();
    }
};

// The whole screen as laid out, line by line: header, tab strip and the introduction's rows.
TEST_F(DetailViewControllerTabsTest, TheIntroductionIsLaidOutAsKept) {
    openFromShelf();
    ASSERT_GE(mainRows(), 2);
    // compareWithDumpFile() gives an empty text when the dump and the file agree.
    EXPECT_EQ(
        compareWithDumpFile(driver().dump(), FOLIA_SOURCE_DIR "/tests/book/dumps/cover_introduction.txt"),
        "");
}

TEST_F(DetailViewControllerTabsTest, TheIntroductionListsTheFactsAndKeywordsAndTheKeywordsOpenTheTagSearch) {
    coverReply = coverOf(
        "<KeyWords><KeyWord KeyWordId=\"k1\" KeyWordName=\"仙侠\"/><KeyWord KeyWordId=\"k2\" "
        "KeyWordName=\"\"/>"
        "</KeyWords>");
    std::vector<std::pair<std::string, int>> searches;
    // Takes the place of the search screen: it records what the page asked for and hands back a
    // bare controller. It has to be installed before the tap.
    ScreenRegistry::install<screen::TagSearch>([&](const screen::TagSearch& search) {
        searches.emplace_back(search.keyWord, search.buttonIndex);
        return ui::make<ui::ViewController>();
    });
    openFromShelf();
    ASSERT_GE(mainRows(), 2);
    EXPECT_EQ(mainHeight(0), 110);
    const auto facts = textsIn(*mainCell(0));
    for (const char* text : {"木子", "内容源", "95章", "玄幻", "仙侠"})
        EXPECT_NE(std::find(facts.begin(), facts.end(), text), facts.end()) << text;
    ASSERT_TRUE(driver().tapText("仙侠"));
    EXPECT_EQ(searches, (std::vector<std::pair<std::string, int>>{{"仙侠", 2}}));
}

// The row is as high as the synopsis plus 15, cut to whole points. Four lines give 67.2 and a row
// of 82. Five lines give 84, which folds to 68 with a row of 83 and unfolds to a row of 99.
// Tapping the four lines turns the arrow although the height stays at 82.
TEST_F(DetailViewControllerTabsTest, ASynopsisOfFiveLinesFoldsTo68PointsAndTapsUnfoldAndFoldIt) {
    gfx::TextMeasurerScope measurer{std::make_shared<gfx::FixedTextMeasurer>()};
    // Arial 14 under the fixed measurer: 16.8 points a line, so four lines fit 68 points and five do not.
    for (auto [lines, folded, height] :
         std::vector<std::tuple<int, double, double>>{{4, 67.2, 82}, {5, 68, 83}}) {
        std::string text = "甲";
        for (int i = 1; i < lines; ++i) text += "\n甲";
        coverReply = coverOf("<Description>" + text + "</Description>");
        openFromShelf();
        EXPECT_NEAR(page->afterLimit(), folded, 1e-9) << lines;
        EXPECT_NEAR(page->noLimit(), 16.8 * lines, 1e-9);
        EXPECT_EQ(mainHeight(1), height) << lines;
        auto synopsis = page->myTabView()->viewWithTag(DetailViewController::kSynopsisTag);
        ASSERT_TRUE(synopsis);
        ASSERT_TRUE(driver().tap(synopsis));
        EXPECT_EQ(mainHeight(1), std::trunc(16.8 * lines + 15));
        // The arrow is found as the last subview beside the synopsis, so a view added after it in
        // that cell would break this lookup.
        auto arrow = std::dynamic_pointer_cast<ui::ImageView>(synopsis->superview()->subviews().back());
        EXPECT_EQ(arrow->image(), gfx::Image::named("cover_jj_arrow2.png"));
        ASSERT_TRUE(driver().tap(page->myTabView()->viewWithTag(DetailViewController::kSynopsisTag)));
        EXPECT_EQ(mainHeight(1), height);
        EXPECT_EQ(arrow->image(), gfx::Image::named("cover_jj_arrow.png"));
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The rows are two of introduction, one heading, up to five comments and one closing row. What the
// closing row offers goes by the comments sent and not by the stated sum: five comments come with
// a sum of 15 and still end in 写评论. Without comments the third row is the last and carries 写评论
// itself.
TEST_F(DetailViewControllerTabsTest, UpToFiveCommentsAreShownWithWriteOrMoreAndNoneSaysSo) {
    struct Case {
        int given;
        int rows;
        const char* last;
    } cases[] = {{5, 2 + 1 + 5 + 1, "写评论"}, {6, 2 + 1 + 5 + 1, "浏览更多评论"}, {0, 3, "写评论"}};
    std::vector<std::string> lists;
    ScreenRegistry::install<screen::CommentList>([&](const screen::CommentList& list) {
        lists.push_back(list.bookId);
        return ui::make<ui::ViewController>();
    });
    for (const Case& one : cases) {
        coverReply = coverOf(one.given ? comments(one.given) : "");
        openFromShelf();
        ASSERT_EQ(mainRows(), one.rows) << one.given;
        const auto last = textsIn(*mainCell(one.rows - 1));
        EXPECT_NE(std::find(last.begin(), last.end(), one.last), last.end()) << one.given;
        if (one.given == 0) {
            EXPECT_TRUE(driver().findByText("还没有人评论过这本书"));
        }
        if (one.given == 6) {
            mainCell(2);
            EXPECT_TRUE(driver().findByText("16评论"));
            ASSERT_TRUE(driver().tapText("16评论"));
            EXPECT_EQ(lists, (std::vector<std::string>{"42"}));
        }
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Thirty entries need no bar. Above that there is a button for each started thirty, and the last
// title ends at the total, so 31 gives 31-31 and 65 gives 61-65. The content is 75 wide per button
// plus 24: 174 for two, 249 for three. The bar adds 50 to the section header, from 43 to 93.
TEST_F(DetailViewControllerTabsTest, ThePageBarHasOneButtonPerThirtyEntries) {
    struct Case {
        int total;
        std::vector<std::string> titles;
        double width;
    } cases[] = {{30, {}, 0}, {31, {"1-30", "31-31"}, 174}, {65, {"1-30", "31-60", "61-65"}, 249}};
    for (const Case& one : cases) {
        // The first reply carries at most one page of entries, whatever the total.
        setCatalogue("/1", chapters(one.total, 1, std::min(one.total, 30)));
        openFromShelf();
        const size_t before = server.requestCount();
        tapTab(222);
        waitForReply(before);
        EXPECT_EQ(page->whichBtnClick(), 1);
        EXPECT_EQ(mainRows(), std::min(one.total, 30));
        EXPECT_EQ(barTitles(), one.titles) << one.total;
        if (one.total > 30) {
            EXPECT_EQ(page->chapterScroview()->contentSize().width, one.width);
            EXPECT_EQ(page->section1HeadView()->frame().height(), 93);
        } else {
            EXPECT_EQ(page->section1HeadView()->frame().height(), 43);
        }
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Pages count from 1 in the request and from 0 in chapterIdIndex(): the button 61-65 asks for
// pageIndex 3 and leaves the index at 2.
TEST_F(DetailViewControllerTabsTest, APageButtonAsksForItsPageAndAChapterOpensTheReadingScreen) {
    setCatalogue("/1", chapters(65, 1, 30));
    setCatalogue("/3", chapters(65, 61, 5));
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    waitForReply(before);
    EXPECT_TRUE(window->viewWithTag(2000) == nullptr);  // tapped away by the wait
    EXPECT_EQ(fnd::Defaults::standard().stringForKey("ML_mark"), "2000");
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("61-65"));
    waitForReply(before);
    EXPECT_EQ(field(server.lastRequest(), "pageIndex"), "3");
    EXPECT_EQ(mainRows(), 5);
    EXPECT_EQ(page->chapterIdIndex(), 2);

    // Tapping the tab again changes nothing.
    before = server.requestCount();
    tapTab(222);
    driver().advance(0);
    // A catalogue already listed is kept, unlike an empty book list or a failed package list,
    // which are asked for again.
    EXPECT_EQ(server.requestCount(), before);

    // Catalogue rows show the name behind two spaces, and the lookup needs them.
    ASSERT_TRUE(driver().tapText("  第62章"));
    settle();
    auto reader = std::dynamic_pointer_cast<TurnPageViewController>(nav->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->bookId(), "42");
    EXPECT_EQ(reader->chapterId(), "c62");
    EXPECT_EQ(reader->jumpFrom(), TurnPageViewController::kFromCoverList);
}

// A volume's number is its place in the whole volume list: 30 entries on the page before plus 2
// for the second row make 32. That number goes out as vid, and inside the volume the pages start
// again at 1. muluMark() is 1 on the list of volumes and 2 inside one.
TEST_F(DetailViewControllerTabsTest, AVolumeOnTheSecondPageOfTheVolumeListOpensItsOwnNumber) {
    std::string volumes = "<Chapters GatherId=\"g\" TotalCount=\"35\">";
    // Volume rows come with an empty ChapterId, chapter rows with one filled in.
    for (int i = 31; i <= 35; ++i)
        volumes += "<Book ChapterId=\"\" BookChapter=\"第" + std::to_string(i) + "卷\"/>";
    volumes += "</Chapters>";
    setCatalogue("/1", chapters(35, 1, 30, "g"));
    setCatalogue("/2", volumes);
    setCatalogue("32/1",
                 "<Chapters GatherId=\"g\" TotalCount=\"2\"><Book ChapterId=\"v1\" BookChapter=\"卷中一章\"/>"
                 "<Book ChapterId=\"v2\" BookChapter=\"卷中二章\"/></Chapters>");
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    waitForReply(before);
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("31-35"));
    waitForReply(before);
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("  第32卷"));
    waitForReply(before);
    EXPECT_EQ(field(server.lastRequest(), "vid"), "32");
    EXPECT_EQ(page->muluMark(), 2);
    ASSERT_EQ(mainRows(), 3);
    EXPECT_EQ(mainHeight(0), 35);
    EXPECT_TRUE(driver().findByText("返回  第32卷"));
    EXPECT_TRUE(barTitles().empty() || page->chapterScroview()->frame().width() == 0);

    // The back row shows the kept volume list again without asking.
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("返回  第32卷"));
    driver().advance(0);
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(page->muluMark(), 1);
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"1-30", "31-35"}));
    EXPECT_EQ(page->chapterIdIndex(), 1);  // the page of the volumes listed
}

// 100000 entries make 3334 pages: 3333 full ones hold 99990, and the last holds the ten from 99991
// to 100000. Replies are set for the pages the test visits.
TEST_F(DetailViewControllerTabsTest,
       EveryPageButtonOfAHundredThousandChaptersWorksAndTheBarHoldsOnlyTheButtonsInView) {
    setCatalogue("/1", chapters(100000, 1, 30));
    setCatalogue("/2", chapters(100000, 31, 30));
    setCatalogue("/7", chapters(100000, 181, 30));
    setCatalogue("/3334", chapters(100000, 99991, 10));
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    waitForReply(before);
    auto bar = page->chapterScroview();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->contentSize().width, 75.0 * 3334 + 24);
    // Six of the 3334 buttons exist at the start, while the content is already as wide as the full
    // bar, so there is room to scroll to the rest.
    EXPECT_EQ(barTitles(),
              (std::vector<std::string>{"1-30", "31-60", "61-90", "91-120", "121-150", "151-180"}));

    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("31-60"));
    waitForReply(before);
    EXPECT_EQ(field(server.lastRequest(), "pageIndex"), "2");
    EXPECT_EQ(mainRows(), 30);
    EXPECT_TRUE(driver().findByText("  第31章"));
    EXPECT_EQ(page->chapterIdIndex(), 1);

    // Dragged along, the bar makes the buttons coming into view and lets go of those leaving it.
    const gfx::Rect onScreen = bar->convertRectToView(bar->bounds(), nullptr);
    // Page 7 has no button before the drag, which shows that the drag is what brings it.
    EXPECT_FALSE(driver().findByText("181-210"));
    driver().drag({300, onScreen.midY()}, {20, onScreen.midY()}, 1.0);
    settle();
    EXPECT_LE(barTitles().size(), 8u);  // those in view and one either side
    EXPECT_FALSE(driver().findByText("1-30"));
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("181-210"));
    waitForReply(before);
    EXPECT_EQ(field(server.lastRequest(), "pageIndex"), "7");
    EXPECT_TRUE(driver().findByText("  第181章"));

    // At the far end the last button asks for the last page.
    bar->setContentOffset({bar->contentSize().width - bar->bounds().width(), 0});
    settle();
    EXPECT_LE(barTitles().size(), 8u);  // those in view and one either side
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("99991-100000"));
    waitForReply(before);
    EXPECT_EQ(field(server.lastRequest(), "pageIndex"), "3334");
    EXPECT_EQ(mainRows(), 10);
}

// A chapter total sizes the page bar: one the bar can number is taken whatever its size, and one that no
// catalogue can have (below 0, or beyond the largest 32-bit count) makes the reply a bad one.
TEST_F(DetailViewControllerTabsTest, AChapterTotalOutOfRangeIsABadReplyAndTheLargestStillPages) {
    // 2147483647 entries make 71582789 pages: 71582788 full ones end at 2147483640, and seven
    // entries are left. One entry more is out of range. A total that is not a number, such as
    // "many", still counts as a good reply, with its rows listed and no bar.
    struct Case {
        const char* total;
        bool taken;
    } cases[] = {{"2147483647", true}, {"2147483648", false},  {"99999999999999999999999", false},
                 {"-1", false},        {"-2147483648", false}, {"many", true}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.total);
        std::string reply = chapters(30, 1, 30);
        // The replaced text, with its name, quotes and two digits, is 15 characters long. The
        // length has to follow if that number changes.
        reply.replace(reply.find("TotalCount=\"30\""), 15, std::string("TotalCount=\"") + one.total + "\"");
        setCatalogue("/1", reply);
        setCatalogue("/71582789", chapters(30, 1, 7));
        openFromShelf();
        size_t before = server.requestCount();
        tapTab(222);
        waitForReply(before);
        if (!one.taken) {
            EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
            EXPECT_FALSE(driver().findByText("  第1章"));
            // A bar that was not made and one shrunk to width 0 both count as hidden.
            EXPECT_TRUE(barTitles().empty() || page->chapterScroview()->frame().width() == 0);
        } else if (std::string(one.total) == "many") {
            EXPECT_EQ(mainRows(), 30);
            EXPECT_TRUE(barTitles().empty() || page->chapterScroview()->frame().width() == 0);
        } else {
            EXPECT_EQ(mainRows(), 30);
            auto bar = page->chapterScroview();
            ASSERT_TRUE(bar);
            EXPECT_EQ(bar->contentSize().width, 75.0 * 71582789 + 24);
            EXPECT_EQ(barTitles().front(), "1-30");
            bar->setContentOffset({bar->contentSize().width - bar->bounds().width(), 0});
            settle();
            EXPECT_EQ(barTitles().back(), "2147483641-2147483647");
            before = server.requestCount();
            ASSERT_TRUE(driver().tapText("2147483641-2147483647"));
            waitForReply(before);
            EXPECT_EQ(field(server.lastRequest(), "pageIndex"), "71582789");
            EXPECT_EQ(mainRows(), 7);
        }
        nav->popToRootViewControllerAnimated(false);
        settle();
        headless.clock().advance(2);  // the error panel fades
    }
}

// A volume's number counts the pages before the one its row came with, whichever page button is lit.
TEST_F(DetailViewControllerTabsTest, AVolumeOpensTheNumberOfThePageItsRowCameWith) {
    // 31 volumes make a second page with one row. Its number is 30 + 1 = 31, while the first row
    // of page one is 1, so vid tells which page the number was counted from.
    std::string volumes1 = "<Chapters GatherId=\"g\" TotalCount=\"31\">";
    for (int i = 1; i <= 30; ++i)
        volumes1 += "<Book ChapterId=\"\" BookChapter=\"第" + std::to_string(i) + "卷\"/>";
    volumes1 += "</Chapters>";
    const std::string volumes2 =
        "<Chapters GatherId=\"g\" TotalCount=\"31\"><Book ChapterId=\"\" BookChapter=\"第31卷\"/></Chapters>";
    const std::string inVolume =
        "<Chapters GatherId=\"g\" TotalCount=\"1\"><Book ChapterId=\"v1\" "
        "BookChapter=\"卷中一章\"/></Chapters>";
    setCatalogue("/1", volumes1);
    setCatalogue("/2", volumes2);
    setCatalogue("1/1", inVolume);
    setCatalogue("31/1", inVolume);
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    waitForReply(before);

    // After the back row: the rows are still the second page's, and so is the lit button.
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("31-31"));
    waitForReply(before);
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("  第31卷"));
    waitForReply(before);
    EXPECT_EQ(field(server.lastRequest(), "vid"), "31");
    ASSERT_TRUE(driver().tapText("返回  第31卷"));
    // The back row sends no request, so there is none to wait for.
    spinFor(0.1);
    EXPECT_EQ(page->chapterIdIndex(), 1);
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("  第31卷"));
    waitForReply(before);
    // Counted from page one, this row would have gone out as 1.
    EXPECT_EQ(field(server.lastRequest(), "vid"), "31");

    // After a failed page request: the rows are still the first page's, and so is the lit button.
    ASSERT_TRUE(driver().tapText("返回  第31卷"));
    spinFor(0.1);
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("1-30"));
    waitForReply(before);
    EXPECT_TRUE(driver().findByText("  第1卷"));
    failing = true;
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("31-31"));
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    failing = false;
    headless.clock().advance(2);  // the error panel fades
    EXPECT_EQ(page->chapterIdIndex(), 0);
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("  第1卷"));
    waitForReply(before);
    // Counted from the page that failed to load, this row would have gone out as 31.
    EXPECT_EQ(field(server.lastRequest(), "vid"), "1");
}

// The page bar is the catalogue's: another tab does not show it, whether its list came or failed.
TEST_F(DetailViewControllerTabsTest, ThePageBarShowsOnlyOnTheCatalogueTab) {
    setCatalogue("/1", chapters(65, 1, 30));
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    waitForReply(before);
    ASSERT_TRUE(barOnScreen());
    // With the package list failing, there is no package titled 1-30 for barOnScreen() to mistake
    // for the bar.
    for (int tab : {333, 444}) {
        SCOPED_TRACE(tab);
        failing = true;
        tapTab(tab);
        ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
        failing = false;
        headless.clock().advance(2);  // the error panel fades
        EXPECT_FALSE(barOnScreen());
        EXPECT_EQ(page->section1HeadView()->frame().height(), 43);
        // The view's own frame and the height the table gives it are checked apart, because the
        // header can shrink while the table still keeps the old space.
        EXPECT_EQ(page->myTabView()->rectForHeaderInSection(0).height(), 43);
        tapTab(222);
        EXPECT_TRUE(barOnScreen());
        EXPECT_EQ(litPage(), "1-30");
    }
}

// The lit page button names the page whose rows are listed: after a page that failed or came unread,
// after the back row of a volume, and back on the tab.
TEST_F(DetailViewControllerTabsTest, TheLitPageButtonNamesThePageListed) {
    // Volume 32 has 31 chapters and so a page bar of its own. The test moves between that bar and
    // the one of the volume list, and each keeps its own page: the list comes back at 31-60,
    // although the volume was last on 31-31.
    std::string volumes2 = "<Chapters GatherId=\"g\" TotalCount=\"65\">";
    for (int i = 31; i <= 60; ++i)
        volumes2 += "<Book ChapterId=\"\" BookChapter=\"第" + std::to_string(i) + "卷\"/>";
    setCatalogue("/1", chapters(65, 1, 30, "g"));
    setCatalogue("/2", volumes2 + "</Chapters>");
    setCatalogue("32/1", chapters(31, 1, 30, "g"));
    setCatalogue("32/2", chapters(31, 31, 1, "g"));
    openFromShelf();
    size_t before = server.requestCount();
    tapTab(222);
    waitForReply(before);
    EXPECT_EQ(litPage(), "1-30");

    // A page that fails leaves the rows of the page before, and the light goes back to it.
    failing = true;
    ASSERT_TRUE(driver().tapText("31-60"));
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    failing = false;
    headless.clock().advance(2);
    EXPECT_TRUE(driver().findByText("  第1章"));
    EXPECT_EQ(litPage(), "1-30");
    EXPECT_EQ(page->chapterIdIndex(), 0);

    // A reply that is not a catalogue does the same.
    setCatalogue("/3", "<html><body>busy");
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("61-65"));
    waitForReply(before);
    headless.clock().advance(2);
    EXPECT_TRUE(driver().findByText("  第1章"));
    EXPECT_EQ(litPage(), "1-30");

    // The second page of volumes; a volume; its second page; back to the volumes.
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("31-60"));
    waitForReply(before);
    EXPECT_EQ(litPage(), "31-60");
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("  第32卷"));
    waitForReply(before);
    // A volume opens on its own first page, whatever page of the list it was opened from.
    EXPECT_EQ(litPage(), "1-30");
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("31-31"));
    waitForReply(before);
    EXPECT_EQ(litPage(), "31-31");
    // A failed page inside the volume lights the volume's page listed.
    failing = true;
    ASSERT_TRUE(driver().tapText("1-30"));
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    failing = false;
    headless.clock().advance(2);
    EXPECT_TRUE(driver().findByText("  第31章"));
    EXPECT_EQ(litPage(), "31-31");
    before = server.requestCount();
    ASSERT_TRUE(driver().tapText("返回  第32卷"));
    driver().advance(0);
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_TRUE(driver().findByText("  第32卷"));
    EXPECT_EQ(litPage(), "31-60");

    // Away and back: the kept volumes and their page.
    tapTab(111);
    tapTab(222);
    EXPECT_TRUE(driver().findByText("  第32卷"));
    EXPECT_EQ(litPage(), "31-60");
}

// The catalogue is left while its reply is still on the way. When the reply comes it has to fill
// the catalogue's own list and leave the table to the book lists; the later visit then shows three
// rows without a request.
TEST_F(DetailViewControllerTabsTest, AReplyForATabAlreadyLeftFillsItsListWithoutSwitchingTheTable) {
    setCatalogue("/1", chapters(3, 1, 3));
    // The body is built when the request arrives, and the delay of 0.4 keeps it back long enough
    // to change tabs.
    server.setHandler("/reader/bc_chapter.php", [this](const FixtureRequest&) {
        FixtureReply slow{200, catalogueOf("/1")};
        slow.delay = 0.4;
        return slow;
    });
    bookListsReply = "<root><SCBL BookListCount=\"0\"/></root>";
    openFromShelf();
    tapTab(222);
    tapTab(444);
    ASSERT_TRUE(spinUntil([&] { return page->whichBtnClick() == 3 && mainRows() == 1; }));
    // The chapter request has to reach the server before the time is moved on, or its delay would
    // not have begun. The 0.6 below is longer than the 0.4 of delay.
    ASSERT_TRUE(spinUntil([&] {
        for (auto& r : server.requests())
            if (r.path == "/reader/bc_chapter.php") return true;
        return false;
    }));
    driver().advance(0.6);
    EXPECT_EQ(page->whichBtnClick(), 3);
    EXPECT_TRUE(driver().findByText("暂无书单.."));
    // Back on the catalogue the kept list shows at once.
    const size_t before = server.requestCount();
    tapTab(222);
    EXPECT_EQ(page->whichBtnClick(), 1);
    EXPECT_EQ(mainRows(), 3);
    EXPECT_EQ(server.requestCount(), before);
}

// A failed catalogue leaves a single row, the back row, with words that invite a retry in place of
// its usual 返回. Tapping it repeats the request, and the chapters that come replace the row.
TEST_F(DetailViewControllerTabsTest, AFailedCatalogueRequestShowsTheErrorAndABackRowThatSaysItAsksAgain) {
    openFromShelf();
    failing = true;
    tapTab(222);
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("哎呀，网络好像有问题") != nullptr; }));
    EXPECT_EQ(mainRows(), 1);
    failing = false;
    headless.clock().advance(2);  // the error panel fades
    EXPECT_FALSE(driver().findByText("返回  "));
    setCatalogue("/1", chapters(2, 1, 2));
    const size_t before = server.requestCount();
    ASSERT_TRUE(driver().tapText("加载失败，请点击此处重试"));
    waitForReply(before);
    EXPECT_EQ(mainRows(), 2);
    EXPECT_FALSE(driver().findByText("加载失败，请点击此处重试"));
}

// A body that is an HTML page and no book list has to end as a network error and not pass for a
// book without lists.
TEST_F(DetailViewControllerTabsTest, ABookListsReplyThatDoesNotParseShowsTheNetworkError) {
    openFromShelf();
    bookListsReply = "<html><body>502 Bad Gateway</body>";
    const size_t before = server.requestCount();
    tapTab(444);
    waitForReply(before);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
}

// The test goes through three replies: an empty list, which shows one row of 50 points saying so;
// two lists, one of which has no id; and the contents of the list that is opened. The id comes in
// an attribute spelled SCBLItmeId, and a row without it brings an alert where the other opens its
// list.
TEST_F(DetailViewControllerTabsTest, BookListsShowTheirSizeCommentAndNameAndATapOpensTheList) {
    openFromShelf();
    bookListsReply = "<root><SCBL BookListCount=\"0\"/></root>";
    size_t before = server.requestCount();
    tapTab(444);
    waitForReply(before);
    ASSERT_EQ(mainRows(), 1);
    EXPECT_EQ(mainHeight(0), 50);
    EXPECT_TRUE(driver().findByText("暂无书单.."));

    // An empty tab asks again on the next visit.
    bookListsReply =
        "<root><SCBL BookListCount=\"2\">"
        "<SCBLItem SCBLItemName=\"好书\" SCBLItmeId=\"L1\" SCBLItemCount=\"12\" SCBLItemBookdes=\"妙\"/>"
        "<SCBLItem SCBLItemName=\"无号\" SCBLItemCount=\"3\" SCBLItemBookdes=\"\"/></SCBL></root>";
    tapTab(111);
    before = server.requestCount();
    tapTab(444);
    waitForReply(before);
    ASSERT_EQ(mainRows(), 2);
    EXPECT_TRUE(driver().findByText("来自 : 好书"));
    EXPECT_TRUE(driver().findByText("12"));
    ASSERT_TRUE(driver().tapText("来自 : 无号"));
    ASSERT_FALSE(driver().alerts().empty());
    EXPECT_EQ(driver().alerts().back().message, "网络错误，请刷新数据..");
    driver().pressAlertButton("确定");

    // Set before the tap, as the list's screen asks for its contents when it opens.
    listInfoReply =
        "<root SCBLItemName=\"好书\" SCBLItemCount=\"1\" SCBLItemDescribe=\"一份书单\">"
        "<SCBLItemChild BookName=\"山海\" BookId=\"42\" Groom=\"*8\" artist=\"木子\" BookDescribe=\"短评\"/>"
        "</root>";
    ASSERT_TRUE(driver().tapText("来自 : 好书"));
    settle();
    auto list = std::dynamic_pointer_cast<DetailBookListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "好书");
    ASSERT_TRUE(spinUntil([&] { return driver().findByText("作者 : 木子") != nullptr; }));
    EXPECT_EQ(field(server.lastRequest(), "yelistid"), "L1");
    EXPECT_EQ(field(server.lastRequest(), "act"), "info");

    // The upper part of a row opens the book's cover page, told it came from a book list.
    ASSERT_TRUE(driver().tapText("作者 : 木子"));
    settle();
    auto second = std::dynamic_pointer_cast<DetailViewController>(nav->topViewController());
    ASSERT_TRUE(second);
    // The list holds the same book 42 the test started from, so this is a second cover page for
    // it, opened above the list.
    EXPECT_EQ(second->BookId(), "42");
    EXPECT_EQ(second->fromeWhere(), "4");
}

}  // namespace
}  // namespace folia::test
