// The partner-site pages on the headless host: a book of another source opened from the search
// results, and the partner search page with the link rules at work on real pages of the fixture site.
#include <gtest/gtest.h>

#include "bookstore/HomeViewController.h"
#include "bookstore/RankViewController.h"
#include "bookstore/ResultSearchViewController.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/SourceViewController.h"
#include "codec/Utf8.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "host/Driver.h"
#include "reader/TurnPageViewController.h"
#include "store/data.h"
#include "tests/bookstore/BookstoreTestBase.h"
#include "ui/WebView.h"

namespace {

using folia::test::BookstoreTestBase;
using folia::test::FixtureReply;
using folia::test::FixtureRequest;

std::string html(const std::string& body) {
    return "<html><head><title>站</title></head><body>" + body + "</body></html>";
}

class SourceViewControllerTest : public BookstoreTestBase {
protected:
    void SetUp() override {
        BookstoreTestBase::SetUp();
        defaults().setString("ispost_token", "1");
        defaults().setArray("squaredomainsGroup", {"127.0.0.1"});
        const std::string links =
            "<a href=\"/i.php?ct=def&amp;ac=show&amp;sourceid=160&amp;bid=123\">本站书</a> "
            "<a href=\"/r.php?sourceid=160&amp;ct=book&amp;ac=in&amp;bid=123&amp;chapterid=456\">本站章</a> "
            "<a href=\"/list.php?a=1\">书单</a> "
            "<a href=\"http://localhost:1/x?u=127.0.0.1\">外站</a>";
        auto page = [links](const FixtureRequest&) {
            return FixtureReply{200, html("<p>页</p>" + links), "text/html"};
        };
        server_.setHandler("/i.php", page);
        server_.setHandler("/", page);
        server_.setHandler("/list.php", page);
    }
    std::vector<FixtureRequest> partnerRequests() const {
        std::vector<FixtureRequest> out;
        for (const auto& r : server_.requests())
            if (r.path == "/" || r.path == "/i.php" || r.path == "/list.php") out.push_back(r);
        return out;
    }
    // Searches for another source's book from the search results screen and taps its row.
    bool tapTheFirstResultOfASearch() {
        start();
        auto results = ui::make<SearchResultViewController>();
        results->setKeyWord("他站");
        stack(0)->pushViewControllerAnimated(results, false);
        advance(1.5);
        if (!tapRow(*results->searchResultTab(), 0)) return false;
        advance(1.5);
        return true;
    }
    // Opens the partner search page as the comment wall does: pushed with its keyword.
    std::shared_ptr<ResultSearchViewController> openSearchPage(const std::string& key) {
        start();
        auto page = ui::make<ResultSearchViewController>();
        page->setSearch_key(key);
        stack(0)->pushViewControllerAnimated(page, true);
        advance(1.5);
        return page;
    }
};

TEST_F(SourceViewControllerTest, AnotherSourcesResultOpensItsBookPageWhoseOwnBookLinkOpensTheCoverPage) {
    resultPages = {
        {"bookname/1", "<root hastag=\"0\"><Book bookId=\"7\" bookName=\"他站书\" src=\"2&amp;x\"/></root>"}};
    ASSERT_TRUE(tapTheFirstResultOfASearch());
    auto page = std::dynamic_pointer_cast<SourceViewController>(top(0));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "搜索结果");
    auto sent = partnerRequests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].path, "/i.php");
    EXPECT_EQ(sent[0].query, "session=S1&ct=def&ac=show&bid=7&sourceid=2%26x");
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The shipped configuration names the partner as its site names itself.
    EXPECT_EQ(alerts[0].message, "将跳转至书海阁(QX搜小说)去阅读该书，书签将保存在书海阁中");
    driver().pressAlertButton("确定");

    const long long before = defaults().integerForKey("param_tch2");
    ASSERT_TRUE(driver().tapWebLink("本站书"));
    advance(1);
    auto cover = coverPageOn(0);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->entry.bookId, "123");
    EXPECT_EQ(cover->entry.fromeWhere, "5");
    EXPECT_EQ(defaults().integerForKey("param_tch2"), before + 1);
    stack(0)->popViewControllerAnimated(false);
    advance(0.5);
    // Later loads show no notice again.
    ASSERT_TRUE(driver().tapWebLink("书单"));
    advance(1);
    EXPECT_TRUE(driver().alerts().empty());
}

// A book page of another source whose sentence ends where its first line is full: the full stop goes to
// the next line with the character ahead of it, instead of beginning that line alone.
TEST_F(SourceViewControllerTest, ABookPageBeginsNoLineWithAFullStop) {
    gfx::TextMeasurerScope fixed{std::make_shared<gfx::FixedTextMeasurer>()};
    const std::string nineteen = "一二三四五六七八九十一二三四五六七八九";  // 304 points: the first line
    server_.setHandler("/i.php", [&](const FixtureRequest&) {
        return FixtureReply{200, html("<p>" + nineteen + "。完</p>"), "text/html"};
    });
    resultPages = {
        {"bookname/1", "<root hastag=\"0\"><Book bookId=\"7\" bookName=\"他站书\" src=\"2\"/></root>"}};
    ASSERT_TRUE(tapTheFirstResultOfASearch());
    driver().pressAlertButton("确定");
    auto page = std::dynamic_pointer_cast<SourceViewController>(top(0));
    ASSERT_TRUE(page);
    std::vector<std::string> lines;
    double bottom = -1;
    for (const auto& f : page->webView()->pageLayout().fragments()) {
        if (lines.empty() || f.frame.maxY() > bottom + 0.01) lines.emplace_back();
        bottom = f.frame.maxY();
        lines.back() += codec::utf8(f.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"一二三四五六七八九十一二三四五六七八", "九。完"}));
}

TEST_F(SourceViewControllerTest, TheSearchPageLoadsRewrittenWithTheSessionAndSuffix) {
    auto page = openSearchPage("山 海&");
    EXPECT_EQ(page->title(), "山 海&");
    auto sent = partnerRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/");
    EXPECT_EQ(sent[0].query.rfind(
                  "session=S1&searchver=1.1&ct=sch&ac=in&keyword=%E5%B1%B1%20%E6%B5%B7%26&soft_id=12", 0),
              0u);
    EXPECT_NE(sent[0].query.find("&imei="), std::string::npos);
    EXPECT_NE(sent[0].query.find("&session=S1&searchver=1.1", 60), std::string::npos);
    EXPECT_EQ(page->theWeb()->requestURL(), page->str_newurl());
}

TEST_F(SourceViewControllerTest, LinksFollowTheRules) {
    auto page = openSearchPage("山海");
    const size_t loaded = partnerRequests().size();
    ASSERT_TRUE(driver().tapWebLink("外站"));
    advance(1);
    EXPECT_EQ(partnerRequests().size(), loaded);  // refused, and nothing reloaded in its place
    EXPECT_EQ(top(0), page);

    ASSERT_TRUE(driver().tapWebLink("书单"));
    advance(1);
    auto sent = partnerRequests();
    ASSERT_EQ(sent.size(), loaded + 1);
    EXPECT_EQ(sent.back().path, "/list.php");
    EXPECT_NE(sent.back().query.find("imei="), std::string::npos);

    const long long before = defaults().integerForKey("param_tch1");
    ASSERT_TRUE(driver().tapWebLink("本站章"));
    advance(0.5);
    auto reader = std::dynamic_pointer_cast<TurnPageViewController>(top(0));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->bookId(), "123");
    EXPECT_EQ(reader->chapterId(), "456");
    EXPECT_EQ(defaults().integerForKey("param_tch1"), before + 1);
}

TEST_F(SourceViewControllerTest, WithoutPartnerDomainsTheSearchPageLoadsNothing) {
    defaults().removeObjectForKey("squaredomainsGroup");
    openSearchPage("山海");
    EXPECT_TRUE(partnerRequests().empty());
}

TEST_F(SourceViewControllerTest, AForeignFrameAndAForeignRedirectAreRefused) {
    int foreign = 0;
    server_.setHandler("/", [](const FixtureRequest&) {
        return FixtureReply{200,
                            html("<p>页</p><iframe src=\"http://localhost:1/ad\"></iframe>"
                                 "<a href=\"/go.php\">跳转</a>"),
                            "text/html"};
    });
    server_.setHandler("/go.php", [&](const FixtureRequest&) {
        ++foreign;
        return FixtureReply{302, "", "text/html", {{"Location", "http://localhost:1/elsewhere"}}};
    });
    auto page = openSearchPage("山海");
    ASSERT_TRUE(driver().tapWebLink("跳转"));
    advance(1.5);
    EXPECT_EQ(foreign, 1);
    EXPECT_EQ(top(0), page);
    EXPECT_EQ(partnerRequests().size(), 1u);  // the page was not loaded again
    EXPECT_FALSE(driver().findByText("加载中..."));
}

// The portal page, whose results follow the same rules as the source page.
class RankViewControllerTest : public SourceViewControllerTest {};

TEST_F(RankViewControllerTest, ThePortalSearchesThePartnerSiteAndFollowsTheSameRules) {
    start();
    // No screen opens the portal; it is pushed here as a tab root would show it.
    auto portal = ui::make<RankViewController>();
    stack(0)->pushViewControllerAnimated(portal, false);
    advance(1.5);
    ASSERT_EQ(partnerRequests().size(), 1u);
    EXPECT_EQ(portal->iconImageName(), "icon5.png");
    ASSERT_TRUE(driver().tap(portal->textField()));
    advance(0.3);
    driver().type("山");
    advance(1);
    EXPECT_EQ(requestsTo("/qxso_capacityword.php").size(), 1u);
    driver().pressReturn();
    advance(1.5);
    auto sent = partnerRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].query.rfind("session=S1&searchver=1.1&ct=sch&ac=in&keyword=%E5%B1%B1&soft_id=12", 0),
              0u);
    ASSERT_TRUE(driver().tapWebLink("本站书"));
    advance(1);
    auto cover = coverPageOn(0);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->entry.fromeWhere, "5");
}

TEST_F(RankViewControllerTest, ThePortalsHistoryAndSuggestionRowsSendTheirTermAndCancelEmptiesTheField) {
    suggestReply = "<searchItems><item title=\"山海经\"/><item title=\"山海关\"/></searchItems>";
    start();
    auto portal = ui::make<RankViewController>();
    stack(0)->pushViewControllerAnimated(portal, false);
    advance(1.5);
    auto list = portal->table();
    // An empty history still opens the list: white, without the clearing row.
    ASSERT_TRUE(driver().tap(portal->textField()));
    advance(0.3);
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->numberOfRowsInSection(0), 0);
    EXPECT_EQ(list->backgroundColor(), gfx::Color::whiteColor());
    // A suggestion is sent to the site and stored.
    driver().type("山");
    advance(1);
    ASSERT_TRUE(driver().tapText("山海关"));
    advance(1.5);
    auto sent = partnerRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].query.find("&keyword=%E5%B1%B1%E6%B5%B7%E5%85%B3"), std::string::npos);
    EXPECT_TRUE(list->isHidden());
    // A history term is sent as it stands.
    data store;
    store.addItemToSearchlist("别的");
    ASSERT_TRUE(driver().tap(portal->textField()));
    advance(0.3);
    ASSERT_EQ(list->numberOfRowsInSection(0), 3);  // two terms and the clearing row
    ASSERT_TRUE(driver().tapText("别的"));
    advance(1.5);
    sent = partnerRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[2].query.find("&keyword=%E5%88%AB%E7%9A%84"), std::string::npos);
    EXPECT_EQ(store.selectAllFromSearchlist().front()->itemTitle(), "别的");
    // Cancelling closes the list and empties the field, and asks nothing more of the site.
    ASSERT_TRUE(driver().tap(portal->textField()));
    advance(0.3);
    driver().type("别");
    ASSERT_TRUE(driver().tapText("取消"));
    advance(1);
    EXPECT_EQ(portal->textField()->text(), "");
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(partnerRequests().size(), 3u);
    EXPECT_EQ(requestsTo("/qxso_capacityword.php").size(), 1u);
    // The clearing row empties the history; the list stays open and white.
    ASSERT_TRUE(driver().tap(portal->textField()));
    advance(0.3);
    ASSERT_TRUE(driver().tapText("清空搜索历史"));
    advance(0.5);
    EXPECT_TRUE(store.selectAllFromSearchlist().empty());
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->numberOfRowsInSection(0), 0);
    EXPECT_EQ(list->backgroundColor(), gfx::Color::whiteColor());
}

}  // namespace
