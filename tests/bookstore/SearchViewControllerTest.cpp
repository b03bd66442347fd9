// The search screen and its results on the headless host, reached from the home page's search button:
// hot books, history, the typing pause before suggestions, the three result kinds, paging, and what a
// result opens.
#include <gtest/gtest.h>

#include "book/OnlyTheAuthorViewController.h"
#include "bookstore/ColorLabel.h"
#include "bookstore/HomeViewController.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/SearchViewController.h"
#include "bookstore/SourceViewController.h"
#include "host/Driver.h"
#include "store/data.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "tests/support/SpoiltReply.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"

namespace {

using folia::test::BookstoreTestBase;

std::string bookPage(int from, int count, const std::string& src = "160", const std::string& hastag = "1") {
    std::string out = "<root booksNum=\"99\" hastag=\"" + hastag + "\">";
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        out += "<Book bookId=\"" + n + "\" bookName=\"山海经" + n + "\" authorName=\"作者" + n + "\" src=\"" +
               src + "\" des=\"\" imageUrl=\"\"/>";
    }
    return out + "</root>";
}

class SearchViewControllerTest : public BookstoreTestBase {
protected:
    void SetUp() override {
        BookstoreTestBase::SetUp();
        defaults().setString("ispost_token", "1");
        hotReply =
            "<root><DetailBooks><DetailBook bookName=\"热书一\"/><DetailBook "
            "bookName=\"热书二\"/></DetailBooks></root>";
        suggestReply = "<searchItems><item title=\"山海经\"/><item title=\"山海关\"/></searchItems>";
    }
    void open() {
        start();
        auto home = std::dynamic_pointer_cast<HomeViewController>(stack(0)->viewControllers()[0]);
        auto right = home->navigationItem()->rightBarButtonItem()->customView();
        ASSERT_TRUE(driver().tap(right->subviews()[1]));
        advance(1);
        search = std::dynamic_pointer_cast<SearchViewController>(top(0));
        ASSERT_TRUE(search);
    }
    void touchField(const std::shared_ptr<ui::TextField>& field) {
        ASSERT_TRUE(driver().tap(field));
        advance(0.5);
    }
    std::shared_ptr<SearchResultViewController> results() const {
        return std::dynamic_pointer_cast<SearchResultViewController>(top(0));
    }
    std::vector<std::string> history() {
        std::vector<std::string> out;
        data store;
        for (auto& item : store.selectAllFromSearchlist()) out.push_back(item->itemTitle().value_or(""));
        return out;
    }
    std::vector<std::string> resultRequests() const {
        std::vector<std::string> out;
        for (const auto& r : requestsTo("/qxso_search_interface.php")) {
            std::string keyword, action, page;
            for (auto& [k, v] : r.queryFields) {
                if (k == "keyword") keyword = v;
                if (k == "action") action = v;
                if (k == "pageindex") page = v;
            }
            out.push_back(action + ":" + keyword + ":" + page);
        }
        return out;
    }
    std::shared_ptr<SearchViewController> search;
};

TEST_F(SearchViewControllerTest, OpensOnTheHotBooksWithoutTheTabBar) {
    open();
    EXPECT_EQ(search->title(), "QX搜索");
    EXPECT_TRUE(driver().findByText("热书一"));
    EXPECT_TRUE(driver().findByText("热书二"));
    EXPECT_FALSE(driver().isOnScreen(*shell()->tabBar()));
    EXPECT_EQ(search->textField()->placeholder(), "书名/作者名");
}

TEST_F(SearchViewControllerTest, TypingAsksOneSuggestionHalfASecondAfterTheLastKey) {
    open();
    touchField(search->textField());
    for (const char* c : {"山", "海", "&"}) {
        driver().type(c);
        advance(0.2);
    }
    EXPECT_TRUE(requestsTo("/qxso_capacityword.php").empty());
    advance(0.4);
    auto asked = requestsTo("/qxso_capacityword.php");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].query.find("key=%E5%B1%B1%E6%B5%B7%26"), std::string::npos);
    driver().waitFor([&] { return search->whichShow() == 2; });
    advance(0.1);
    EXPECT_EQ(search->whichShow(), 2);
    EXPECT_TRUE(driver().findByText("山海关"));
}

// Blank is white space of any script, full-width and no-break spaces as much as ASCII ones.
TEST_F(SearchViewControllerTest, BlanksAskNothingAndReturnAlerts) {
    open();
    for (const char* blank : {"   ", "\u3000\u3000", " \u3000 ", "\u00A0", "\u2003\u3000"}) {
        SCOPED_TRACE(blank);
        touchField(search->textField());
        search->textField()->setText("");
        driver().type(blank);
        advance(1);
        EXPECT_TRUE(requestsTo("/qxso_capacityword.php").empty());
        driver().pressReturn();
        advance(0.2);
        auto alerts = driver().alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "请输入书名或作者");
        driver().pressAlertButton("确定");
        EXPECT_EQ(top(0), search);
        EXPECT_TRUE(history().empty());
    }
}

TEST_F(SearchViewControllerTest, FullWidthSpacesAroundATermAreTrimmedFromWhatIsAskedAndStored) {
    open();
    touchField(search->textField());
    driver().type("\u3000山海\u3000");
    advance(1);
    EXPECT_EQ(sent("/qxso_capacityword.php", "key"), std::vector<std::string>{"山海"});
    driver().pressReturn();
    advance(1);
    driver().pressAlertButton("确定");  // no results
    ASSERT_TRUE(results());
    EXPECT_EQ(results()->keyWord(), "山海");
    EXPECT_EQ(history(), std::vector<std::string>{"山海"});
}

TEST_F(SearchViewControllerTest, ASearchIsStoredTrimmedOnceAndTheHistoryCanBeCleared) {
    open();
    touchField(search->textField());
    EXPECT_FALSE(driver().findByText("清空搜索历史"));
    driver().type(" 山海 ");
    driver().pressReturn();
    advance(1);
    driver().pressAlertButton("确定");  // no results
    ASSERT_TRUE(results());
    EXPECT_EQ(results()->keyWord(), "山海");
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);
    data store;
    store.addItemToSearchlist("别的");
    touchField(search->textField());
    search->textField()->setText("山海");
    driver().pressReturn();
    advance(1);
    driver().pressAlertButton("确定");
    EXPECT_EQ(history(), (std::vector<std::string>{"山海", "别的"}));
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);
    touchField(search->textField());
    EXPECT_TRUE(driver().findByText("别的"));
    ASSERT_TRUE(driver().tapText("清空搜索历史"));
    advance(0.5);
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(search->historyAndAssociateTab()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(search->historyAndAssociateTab()->isHidden());
}

TEST_F(SearchViewControllerTest, ALongHistoryShowsItsRowsAsTheyComeIntoViewAndItsLastRowClearsIt) {
    open();
    data store;
    for (int i = 0; i < 1000; ++i) store.addItemToSearchlist("词" + std::to_string(i));
    const auto terms = history();
    touchField(search->textField());
    auto list = search->historyAndAssociateTab();
    ASSERT_EQ(list->numberOfRowsInSection(0), 1001);
    // Opening read the count and the rows on screen, not the whole history.
    EXPECT_EQ(search->searchEditor()->history().pagesRead(), 1u);
    EXPECT_TRUE(driver().findByText(terms.front()));
    EXPECT_FALSE(driver().findByText(terms[500]));
    // A row far down, made when scrolled to, searches its own term.
    ASSERT_TRUE(tapRow(*list, 500));
    advance(1);
    driver().pressAlertButton("确定");  // no results
    ASSERT_TRUE(results());
    EXPECT_EQ(results()->keyWord(), terms[500]);
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);
    touchField(search->textField());
    ASSERT_TRUE(tapRow(*list, 1000));
    advance(0.5);
    EXPECT_TRUE(history().empty());
}

TEST_F(SearchViewControllerTest, AHotBookOpensItsResultsAndLeavesTheHistory) {
    open();
    ASSERT_TRUE(driver().tapText("热书二"));
    advance(1);
    ASSERT_TRUE(results());
    EXPECT_EQ(results()->keyWord(), "热书二");
    EXPECT_TRUE(history().empty());
}

TEST_F(SearchViewControllerTest, ASuggestionIsStoredAndSearched) {
    open();
    touchField(search->textField());
    driver().type("山");
    advance(1);
    ASSERT_TRUE(driver().tapText("山海关"));
    advance(1);
    ASSERT_TRUE(results());
    EXPECT_EQ(results()->keyWord(), "山海关");
    EXPECT_EQ(history(), std::vector<std::string>{"山海关"});
}

TEST_F(SearchViewControllerTest, ShortPagesFollowAtOnceAndLaterOnesByPulling) {
    resultPages = {{"bookname/1", bookPage(1, 4)},
                   {"bookname/2", bookPage(5, 5)},
                   {"bookname/3", bookPage(10, 12)},
                   {"bookname/4", "<root booksNum=\"21\" hastag=\"1\"/>"}};
    open();
    touchField(search->textField());
    driver().type("山海");
    driver().pressReturn();
    advance(1.5);
    auto screen = results();
    ASSERT_TRUE(screen);
    EXPECT_EQ(resultRequests(), (std::vector<std::string>{"bookname:山海:1", "bookname:山海:2"}));
    EXPECT_EQ(screen->searchResultTab()->numberOfRowsInSection(0), 9);
    ASSERT_TRUE(screen->refreshHeaderView());
    // Editing the field does not change what later pages ask for.
    screen->textField()->setText("别的");
    pullUp(*screen->searchResultTab());
    EXPECT_EQ(resultRequests().back(), "bookname:山海:3");
    EXPECT_EQ(screen->searchResultTab()->numberOfRowsInSection(0), 21);
    pullUp(*screen->searchResultTab());
    EXPECT_EQ(resultRequests().back(), "bookname:山海:4");
    EXPECT_FALSE(screen->refreshHeaderView());
    EXPECT_EQ(screen->searchResultTab()->frame(), gfx::Rect(0, 88, 320, 328));
}

TEST_F(SearchViewControllerTest, NoResultsAlertAndTheKindBarStays) {
    open();
    touchField(search->textField());
    driver().type("无");
    driver().pressReturn();
    advance(1.5);
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "暂无相关作品..");
    driver().pressAlertButton("确定");
    ASSERT_TRUE(results()->bookAuthorTagBag());
    EXPECT_TRUE(driver().findByText("作者"));
    EXPECT_FALSE(driver().findByText("标签"));
    EXPECT_FALSE(results()->refreshHeaderView());
}

// The kind buttons of the results take the field's term by the field's own rule: a term of blanks alone
// (full-width spaces among them) asks nothing and says a term is wanted.
TEST_F(SearchViewControllerTest, AKindButtonAsksNothingForATermOfBlanks) {
    resultPages = {{"bookname/1", bookPage(1, 8)}};
    open();
    touchField(search->textField());
    driver().type("山海");
    driver().pressReturn();
    advance(1.5);
    auto screen = results();
    ASSERT_TRUE(screen);
    data store;
    store.deleteAll();  // no history list over the kind bar
    const size_t asked = resultRequests().size();
    for (const char* blank : {"   ", "\u3000", "\u3000\u3000", " \u3000 ", "\u00A0"}) {
        SCOPED_TRACE(blank);
        touchField(screen->textField());
        screen->textField()->setText("");
        driver().type(blank);
        advance(0.6);
        ASSERT_TRUE(driver().tapText("作者"));
        advance(0.2);
        EXPECT_EQ(resultRequests().size(), asked);
        auto alerts = driver().alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "请输入书名或作者");
        driver().pressAlertButton("确定");
    }
}

TEST_F(SearchViewControllerTest, ResultsOpenTheCoverPageThePartnerPageOrTheAuthor) {
    resultPages = {{"bookname/1", bookPage(1, 7, "160") + ""},
                   {"author/1",
                    "<root hastag=\"1\"><Author authorId=\"88\" authorName=\"山海客\" worksNum=\"3\" "
                    "bookName=\"\"/></root>"},
                   {"author/2", "<root hastag=\"1\"/>"},
                   {"booktag/1", bookPage(1, 7, "23").replace(0, 0, "")}};
    open();
    touchField(search->textField());
    driver().type("山海");
    driver().pressReturn();
    advance(1.5);
    auto screen = results();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver().findByText("山海经1"));  // a highlighted name
    ASSERT_TRUE(tapRow(*screen->searchResultTab(), 0));
    advance(1);
    auto cover = coverPageOn(0);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->entry.bookId, "1");
    EXPECT_FALSE(cover->entry.fromeWhere);
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);

    ASSERT_TRUE(driver().tapText("作者"));
    advance(1.5);
    // One author: the next page is asked at once.
    EXPECT_EQ(resultRequests().back(), "author:山海:2");
    EXPECT_TRUE(driver().findByText("作品3部"));
    EXPECT_TRUE(driver().findByText("代表作 : 暂无"));
    EXPECT_EQ(screen->searchResultTab()->rectForRowAtIndexPath({0, 0}).height(), 65);
    ASSERT_TRUE(tapRow(*screen->searchResultTab(), 0));
    advance(1);
    auto author = std::dynamic_pointer_cast<OnlyTheAuthorViewController>(top(0));
    ASSERT_TRUE(author);
    EXPECT_EQ(author->theAthorId(), "88");
    EXPECT_TRUE(driver().pressAlertButton("确定"));  // this author has no works here; the alert pops
    advance(1);
    ASSERT_EQ(top(0), screen);
    advance(0.5);

    ASSERT_TRUE(driver().tapText("标签"));
    advance(1.5);
    ASSERT_TRUE(tapRow(*screen->searchResultTab(), 1));
    advance(1);
    auto partner = std::dynamic_pointer_cast<SourceViewController>(top(0));
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->sourceId(), "23");
    EXPECT_EQ(partner->bookId_(), "2");
    EXPECT_EQ(partner->title(), "搜索结果");
}

TEST_F(SearchViewControllerTest, ATapWhileAPageIsOnItsWayDoesNothingAndASuggestionDoesNotBlockTaps) {
    resultPages = {{"bookname/1", bookPage(1, 7)}};
    open();
    touchField(search->textField());
    driver().type("山海");
    driver().pressReturn();
    advance(1.5);
    auto screen = results();
    ASSERT_TRUE(screen);
    // A suggestion request and its reply: the results stay tappable.
    touchField(screen->textField());
    driver().type("经");
    advance(1);
    ASSERT_TRUE(driver().tap(screen->searchBoxCancelButton()));
    advance(0.5);
    EXPECT_TRUE(screen->isFinish());
    ASSERT_TRUE(tapRow(*screen->searchResultTab(), 2));
    advance(1);
    EXPECT_TRUE(coverPageOn(0));
}

TEST_F(SearchViewControllerTest, AFailedPageAlertsAndReenablesItsKind) {
    open();
    failing = true;
    touchField(search->textField());
    driver().type("山海");
    driver().pressReturn();
    advance(0.5);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_TRUE(results()->isFinish());
}

}  // namespace

// The faults a reader could not get out of: a page that failed, a reply that is not XML, the field
// touched without history, the last rows and the panel of a failed suggestion.
class SearchViewControllerRecoveryTest : public SearchViewControllerTest {
protected:
    // The first call launches the app; later ones start from the home page again.
    std::shared_ptr<SearchResultViewController> searchFor(const std::string& term) {
        openSearch();
        touchField(search->textField());
        driver().type(term);
        driver().pressReturn();
        advance(0.6);  // within the second of a failure panel
        return results();
    }
    void openSearch() {
        if (launched) {
            stack(0)->popToRootViewControllerAnimated(false);
            advance(0.5);
            auto home = std::dynamic_pointer_cast<HomeViewController>(stack(0)->viewControllers()[0]);
            ASSERT_TRUE(
                driver().tap(home->navigationItem()->rightBarButtonItem()->customView()->subviews()[1]));
            advance(1);
            search = std::dynamic_pointer_cast<SearchViewController>(top(0));
            ASSERT_TRUE(search);
            return;
        }
        open();
        launched = true;
    }
    bool launched = false;
    // The search editor of the search page, or of the results of a search for "山海"; null when the
    // screen did not open.
    std::shared_ptr<bookstore::SearchEditor> searchEditorOn(bool results) {
        if (!results) {
            openSearch();
            return search ? search->searchEditor() : nullptr;
        }
        auto screen = searchFor("山海");
        return screen ? screen->searchEditor() : nullptr;
    }
    // The lowest point of the screen a row can be seen at: above the tab strip when it is shown.
    double visibleBottom() {
        auto tabs = shell()->tabBar();
        return driver().isOnScreen(*tabs) ? driver().screenRect(*tabs).y()
                                          : ui::Screen::main().bounds().height();
    }
};

TEST_F(SearchViewControllerRecoveryTest, AFailedFurtherPageStopsLoadingAndTheNextPullAsksItAgain) {
    resultPages = {{"bookname/1", bookPage(1, 12)}, {"bookname/2", bookPage(13, 12)}};
    auto screen = searchFor("山海");
    ASSERT_TRUE(screen && screen->refreshHeaderView());
    failing = true;
    pullUp(*screen->searchResultTab());
    EXPECT_EQ(resultRequests().back(), "bookname:山海:2");
    ASSERT_TRUE(screen->refreshHeaderView());
    EXPECT_EQ(screen->refreshHeaderView()->state(), EGOPullRefreshState::Normal);
    EXPECT_FALSE(driver().findByText("加载中", true));
    failing = false;
    advance(1.5);
    pullUp(*screen->searchResultTab());
    EXPECT_EQ(resultRequests(),
              (std::vector<std::string>{"bookname:山海:1", "bookname:山海:2", "bookname:山海:2"}));
    EXPECT_EQ(screen->searchResultTab()->numberOfRowsInSection(0), 24);
}

// A first page that fails, or that is not the server's reply (not XML, a proxy's page sent with 200, a
// reply cut short, a document of another root), is the network's failure: the panel, no word of nothing
// found, and the kind bar whose current kind asks again.
TEST_F(SearchViewControllerRecoveryTest, AFailedOrUnreadableFirstPageShowsTheKindBarToAskAgain) {
    const std::string page = bookPage(1, 8);
    const struct {
        const char* name;
        std::optional<std::string> reply;  // none: an error page
    } cases[] = {
        {"error page", std::nullopt},
        {"not XML", "<html><body>busy"},
        {"a proxy's page", folia::test::kProxyErrorPage},
        {"cut short", page.substr(0, page.size() * 2 / 3)},
        {"another root", folia::test::kOtherRoot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            resultPages = {{"bookname/1", *c.reply}};
        else
            failing = true;
        auto screen = searchFor("山海");
        ASSERT_TRUE(screen);
        EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
        EXPECT_TRUE(driver().alerts().empty());  // not "nothing found"
        ASSERT_TRUE(screen->bookAuthorTagBag() && driver().isOnScreen(*screen->bookAuthorTagBag()));
        failing = false;
        resultPages = {{"bookname/1", page}};
        advance(1.5);
        ASSERT_TRUE(driver().tapText("小说"));
        advance(1.5);
        EXPECT_EQ(resultRequests().back(), "bookname:山海:1");
        EXPECT_EQ(screen->searchResultTab()->numberOfRowsInSection(0), 8);
        EXPECT_TRUE(driver().findByText("山海经1"));
    }
}

TEST_F(SearchViewControllerRecoveryTest, AWellFormedEmptyReplyStillFindsNothing) {
    resultPages = {{"bookname/1", "<root booksNum=\"0\" hastag=\"0\"/>"}};
    searchFor("山海");
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "暂无相关作品..");
    EXPECT_FALSE(driver().findByText("哎呀，网络好像有问题"));
}

TEST_F(SearchViewControllerRecoveryTest, TouchingTheFieldWithoutHistoryKeepsTheResults) {
    resultPages = {{"bookname/1", bookPage(1, 8)}};
    auto screen = searchFor("山海");
    ASSERT_TRUE(screen);
    data store;
    store.deleteAll();
    touchField(screen->textField());
    EXPECT_FALSE(screen->searchResultTab()->isHidden());
    EXPECT_TRUE(driver().findByText("山海经1"));
}

TEST_F(SearchViewControllerRecoveryTest, TheLastResultScrollsWhollyIntoView) {
    for (const bool lastPageCame : {false, true}) {  // with the footer, and without it
        SCOPED_TRACE(lastPageCame ? "without the footer" : "with the footer");
        resultPages = {{"bookname/1", bookPage(1, 9)}, {"bookname/2", "<root booksNum=\"9\" hastag=\"0\"/>"}};
        auto screen = searchFor("山海");
        ASSERT_TRUE(screen);
        auto& list = *screen->searchResultTab();
        const int rows = list.numberOfRowsInSection(0);
        ASSERT_EQ(rows, 9);
        if (lastPageCame) {
            pullUp(list);
            ASSERT_FALSE(screen->refreshHeaderView());
        }
        for (int i = 0; i < 4; ++i) {
            driver().drag({160, 420}, {160, 120}, 0.3);
            advance(2);
        }
        auto last = list.cellForRowAtIndexPath({0, rows - 1});
        ASSERT_TRUE(last);
        EXPECT_LE(last->convertRectToView(last->bounds(), nullptr).maxY(), visibleBottom() + 0.01);
    }
}

TEST_F(SearchViewControllerRecoveryTest, AFailedSuggestionShowsItsPanelAboveTheKeyboard) {
    server_.setHandler("/qxso_capacityword.php", [](const folia::test::FixtureRequest&) {
        return folia::test::FixtureReply{500, ""};
    });
    resultPages = {{"bookname/1", bookPage(1, 8)}};
    for (const bool onResults : {false, true}) {
        SCOPED_TRACE(onResults ? "results" : "search");
        auto editor = searchEditorOn(onResults);
        ASSERT_TRUE(editor);
        touchField(editor->textField());
        driver().type("经");
        advance(0.7);
        auto panel = driver().findByTag(BaseViewControllerViewController::kErrorPanelTag);
        ASSERT_TRUE(panel);
        EXPECT_LE(driver().screenRect(*panel).maxY(), ui::KeyboardPanel::shownFrame().y());
        EXPECT_TRUE(driver().isOnScreen(*driver().findByText("哎呀，网络好像有问题")));
        ASSERT_TRUE(driver().tap(editor->box().cancelButton));
        advance(1.5);
    }
}

// The hot list is asked once, when the screen opens. A reply that is not XML is a failure as an error
// page is, and so is a proxy's page, a list cut short or a reply without its list: the error panel, and
// words on the empty list saying how to ask again. A list of no books is no failure: the list is just
// empty.
TEST_F(SearchViewControllerRecoveryTest, AnUnreadableHotListIsAFailureAndAnEmptyOneIsNot) {
    struct Case {
        const char* name;
        int status;
        std::string reply;
        bool failed;
    };
    const Case cases[] = {
        {"a page that is not XML", 200, "<html><body>busy", true},
        {"plain text", 200, "busy, try later", true},
        {"an error page", 500, "", true},
        {"a proxy's error page", 200, folia::test::kProxyErrorPage, true},
        {"a reply without its list", 200, "<root/>", true},
        {"a list cut short", 200, "<root><DetailBooks><DetailBook bookName=\"甲\"/><DetailBook bo", true},
        {"a list of no books", 200, "<root><DetailBooks/></root>", false},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.setHandler("/reader/bc_search_interface.php", [&c](const folia::test::FixtureRequest&) {
            return folia::test::FixtureReply{c.status, c.reply};
        });
        stack(0)->popToRootViewControllerAnimated(false);
        advance(1.5);
        auto home = std::dynamic_pointer_cast<HomeViewController>(stack(0)->viewControllers()[0]);
        ASSERT_TRUE(driver().tap(home->navigationItem()->rightBarButtonItem()->customView()->subviews()[1]));
        advance(0.6);  // within the second of a failure panel
        search = std::dynamic_pointer_cast<SearchViewController>(top(0));
        ASSERT_TRUE(search);
        EXPECT_EQ(search->hotBookTab()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(driver().findByText("哎呀，网络好像有问题") != nullptr, c.failed);
        advance(1.5);  // the panel has gone; the words stay
        auto words = driver().findByText("加载失败，请返回后重新打开搜索");
        EXPECT_EQ(words && driver().isOnScreen(*words), c.failed);
        EXPECT_FALSE(driver().findByText("哎呀，网络好像有问题"));
    }
}

// A term typed and searched at once, or typed and cancelled: the pause before a suggestion is not waited
// out after the field was left, so no suggestion is asked and no list covers what the screen shows.
TEST_F(SearchViewControllerRecoveryTest, ReturnAndCancelDropTheSuggestionStillToBeAsked) {
    resultPages = {{"bookname/1", bookPage(1, 8)}};
    for (const bool onResults : {false, true})
        for (const bool byReturn : {false, true}) {
            SCOPED_TRACE(std::string(onResults ? "results" : "search") +
                         (byReturn ? ", return" : ", cancel"));
            auto editor = searchEditorOn(onResults);
            ASSERT_TRUE(editor);
            const size_t asked = requestsTo("/qxso_capacityword.php").size();
            touchField(editor->textField());
            driver().type("经");
            if (byReturn)
                driver().pressReturn();
            else
                ASSERT_TRUE(driver().tap(editor->box().cancelButton));
            advance(1.5);
            EXPECT_EQ(requestsTo("/qxso_capacityword.php").size(), asked);
            EXPECT_TRUE(editor->list()->isHidden());
            if (byReturn) {
                auto screen = results();
                ASSERT_TRUE(screen);
                EXPECT_EQ(screen->keyWord(), onResults ? "山海经" : "经");
                auto row = driver().findByText("山海经1");
                ASSERT_TRUE(row);
                EXPECT_TRUE(driver().isOnScreen(*row));
            }
            if (auto alert = driver().alerts(); !alert.empty()) driver().pressAlertButtonAtIndex(0);
        }
}

// A suggestion already asked when the reader presses return or cancels, on a slow network: its reply,
// let out afterwards, is not shown; what the screen showed stays clear of the suggestion list.
TEST_F(SearchViewControllerRecoveryTest, ReturnAndCancelDropTheSuggestionAlreadyAsked) {
    resultPages = {{"bookname/1", bookPage(1, 8)}};
    server_.setHandler("/qxso_capacityword.php", [this](const folia::test::FixtureRequest&) {
        folia::test::FixtureReply held{200, suggestReply};
        held.delay = 10;  // let out by the test before then
        return held;
    });
    for (const bool onResults : {false, true})
        for (const bool byReturn : {false, true}) {
            SCOPED_TRACE(std::string(onResults ? "results" : "search") +
                         (byReturn ? ", return" : ", cancel"));
            auto editor = searchEditorOn(onResults);
            ASSERT_TRUE(editor);
            const size_t asked = requestsTo("/qxso_capacityword.php").size();
            touchField(editor->textField());
            driver().type("经");
            ASSERT_TRUE(driver().advanceUntil([&] { return server_.heldCount() == 1; }, 1));
            EXPECT_EQ(requestsTo("/qxso_capacityword.php").size(), asked + 1);
            if (byReturn)
                driver().pressReturn();
            else
                ASSERT_TRUE(driver().tap(editor->box().cancelButton));
            advance(1.5);
            server_.releaseHeld();
            advance(1);
            EXPECT_TRUE(editor->list()->isHidden());
            EXPECT_NE(editor->whichShow(), bookstore::SearchEditor::kShowsSuggestions);
            EXPECT_FALSE(driver().findByText("山海关"));
            if (byReturn || onResults) {
                auto screen = results();
                ASSERT_TRUE(screen);
                EXPECT_EQ(screen->keyWord(), byReturn ? (onResults ? "山海经" : "经") : "山海");
                EXPECT_FALSE(screen->searchResultTab()->isHidden());
                auto row = driver().findByText("山海经1");
                EXPECT_TRUE(row && driver().isOnScreen(*row));
            } else {
                EXPECT_TRUE(driver().isOnScreen(*search->hotBookTab()));
            }
            if (auto alert = driver().alerts(); !alert.empty()) driver().pressAlertButtonAtIndex(0);
        }
}

// The history list reads the store a page at a time. What it shows and what a tap on a row searches
// follow every write to the history made while it is open, on both screens.
class SearchHistoryPagingTest : public SearchViewControllerRecoveryTest {
protected:
    // The text of a history row, scrolled into the middle of the list.
    std::string rowText(ui::TableView& list, int row) {
        list.scrollToRowAtIndexPathAtScrollPositionAnimated({0, row}, ui::TableViewScrollPosition::Middle,
                                                            false);
        advance(0.2);
        auto cell = list.cellForRowAtIndexPath({0, row});
        if (!cell || !driver().isOnScreen(*cell)) return "<not shown>";
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty())
                return label->text();
        return "<no text>";
    }
};

TEST_F(SearchHistoryPagingTest, AnOpenHistoryFollowsTermsAddedMovedAndTheHistoryCleared) {
    resultPages = {{"bookname/1", bookPage(1, 8)}};
    for (const bool onResults : {false, true}) {
        SCOPED_TRACE(onResults ? "results" : "search");
        auto editor = searchEditorOn(onResults);
        ASSERT_TRUE(editor);
        auto& list = *editor->list();
        // Another writer of the history, while the list is open.
        data store;
        store.deleteAll();
        for (int i = 0; i < 100; ++i) store.addItemToSearchlist("词" + std::to_string(i));
        touchField(editor->textField());
        ASSERT_EQ(list.numberOfRowsInSection(0), 101);
        EXPECT_EQ(rowText(list, 70), "词29");  // a later page

        store.addItemToSearchlist("新词");
        ASSERT_EQ(list.numberOfRowsInSection(0), 102);
        EXPECT_EQ(rowText(list, 0), "新词");
        EXPECT_EQ(rowText(list, 70), "词30");
        EXPECT_EQ(rowText(list, 5), "词95");

        store.addItemToSearchlist("词90");  // moved from row 11 to the top
        ASSERT_EQ(list.numberOfRowsInSection(0), 102);
        EXPECT_EQ(rowText(list, 0), "词90");
        EXPECT_EQ(rowText(list, 5), "词96");
        EXPECT_EQ(rowText(list, 11), "词89");
        EXPECT_EQ(rowText(list, 101), "清空搜索历史");
        ASSERT_TRUE(tapRow(list, 5));
        advance(1.5);
        ASSERT_TRUE(results());
        EXPECT_EQ(results()->keyWord(), "词96");
        EXPECT_EQ(history().front(), "词96");
        if (!onResults) {
            stack(0)->popViewControllerAnimated(false);
            advance(0.5);
        }

        touchField(editor->textField());
        ASSERT_EQ(list.numberOfRowsInSection(0), 102);
        store.deleteAll();
        EXPECT_EQ(list.numberOfRowsInSection(0), 0);
        EXPECT_FALSE(driver().findByText("清空搜索历史"));
        store.addItemToSearchlist("又一词");
        ASSERT_EQ(list.numberOfRowsInSection(0), 2);
        EXPECT_EQ(rowText(list, 0), "又一词");
        // Clearing from the list itself after all that leaves nothing behind.
        ASSERT_TRUE(tapRow(list, 1));
        advance(0.5);
        EXPECT_TRUE(history().empty());
        EXPECT_EQ(list.numberOfRowsInSection(0), 0);
        if (!list.isHidden()) {
            ASSERT_TRUE(driver().tap(editor->box().cancelButton));
        }
        advance(0.5);
    }
}
