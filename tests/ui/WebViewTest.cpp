// The web view against pages served on 127.0.0.1: loading, link taps through the delegate, history.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "gfx/Surface.h"
#include "gfx/Unicode.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "ui/TextField.h"
#include "ui/WebView.h"
#include "ui/Window.h"

namespace {

using folia::test::FixtureReply;
using ui::WebView;
using ui::WebViewNavigationType;

struct WebLog : ui::WebViewDelegate {
    std::vector<std::string> log;
    bool allowLinks = true;
    int finished = 0;
    std::vector<std::string> refused;  // addresses answered no
    bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type,
                                    bool isMainFrame) override {
        const char* names[] = {"link", "form", "backforward", "reload", "resubmit", "other"};
        log.push_back(std::string("should ") + names[static_cast<int>(type)] +
                      (isMainFrame ? " " : " frame ") + url);
        if (std::find(refused.begin(), refused.end(), url) != refused.end()) return false;
        return type != WebViewNavigationType::LinkClicked || allowLinks;
    }
    void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(WebView& w) override {
        ++finished;
        log.push_back("finish " + w.title());
    }
    void didFailLoadWithError(WebView&, const ui::WebError& e) override {
        log.push_back("fail " + std::to_string(e.code));
    }
};

FixtureReply html(const std::string& body) {
    FixtureReply r;
    r.body = body;
    r.contentType = "text/html; charset=utf-8";
    return r;
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        web_ = ui::make<WebView>(gfx::Rect(0, 0, 320, 425));
        web_->setDelegate(log_);
        window_->addSubview(web_);
        server_.setReply("/book/a.php",
                         html("<title>甲</title><h1>书页</h1><p>读 <a href='b.php?bid=7'>下一页</a></p>"));
        server_.setReply("/book/b.php", html("<title>乙</title><p>第二页</p>"));
    }
    bool waitFinished(int n) {
        return folia::test::spinUntil([&] { return log_->finished >= n; });
    }
    // Taps the first fragment of the link with this text, as a finger would.
    void tapLink(const std::u16string& text) {
        for (auto& f : web_->pageLayout().fragments()) {
            if (f.text == text && !f.href.empty()) {
                gfx::Point p = web_->scrollView()->convertPointToView(f.frame.center(), nullptr);
                window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Began, p}});
                window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Ended, p}});
                return;
            }
        }
        ADD_FAILURE() << "no such link";
    }

    fnd::ManualClockScope clock_;
    folia::test::FixtureServer server_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<WebView> web_;
    std::shared_ptr<WebLog> log_ = std::make_shared<WebLog>();
};

TEST_F(WebViewTest, LoadsAPageAndALinkTapNavigatesOnlyWhenTheDelegateAgrees) {
    std::string a = server_.url("/book/a.php"), b = server_.url("/book/b.php?bid=7");
    web_->loadRequest(a);
    EXPECT_TRUE(web_->isLoading());
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(web_->title(), "甲");
    EXPECT_EQ(web_->requestURL(), a);
    EXPECT_FALSE(web_->canGoBack());

    log_->allowLinks = false;
    tapLink(u"下一页");
    folia::test::spinFor(0.1);
    EXPECT_EQ(server_.requestCount(), 1u) << "a refused link loads nothing";
    EXPECT_EQ(web_->title(), "甲");

    log_->allowLinks = true;
    tapLink(u"下一页");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(web_->title(), "乙");
    EXPECT_EQ(server_.lastRequest().query, "bid=7");
    std::vector<std::string> expected = {"should other " + a, "start", "finish 甲", "should link " + b,
                                         "should link " + b,  "start", "finish 乙"};
    EXPECT_EQ(log_->log, expected);

    ASSERT_TRUE(web_->canGoBack());
    web_->goBack();
    ASSERT_TRUE(waitFinished(3));
    EXPECT_EQ(web_->title(), "甲");
    EXPECT_EQ(log_->log[7], "should backforward " + a);
    EXPECT_TRUE(web_->canGoForward());
}

TEST_F(WebViewTest, AFailedOrUnsupportedLoadReportsAnError) {
    FixtureReply drop;
    drop.drop = true;
    server_.setReply("/gone", drop);
    web_->loadRequest(server_.url("/gone"));
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    ASSERT_FALSE(log_->log.empty());
    EXPECT_EQ(log_->log.back().rfind("fail ", 0), 0u);

    log_->log.clear();
    web_->loadRequest("file:///etc/passwd");
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    std::vector<std::string> expected = {"should other file:///etc/passwd", "fail -1002"};
    EXPECT_EQ(log_->log, expected);
    EXPECT_EQ(web_->document().blocks().size(), 0u);
}

TEST_F(WebViewTest, HtmlStringsResolveLinksAgainstTheirBaseAndScriptsDoNotRun) {
    web_->loadHTMLStringBaseURL("<title>t</title><script>location='x'</script><a href='/book/a.php'>go</a>",
                                server_.url("/base/"));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_EQ(web_->document().links().size(), 1u);
    EXPECT_EQ(web_->document().links()[0].href, server_.url("/book/a.php"));
    EXPECT_EQ(web_->document().plainText(), "go\n");
    tapLink(u"go");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(web_->title(), "甲");
}

size_t requestsFor(const folia::test::FixtureServer& server, const std::string& path) {
    size_t n = 0;
    for (auto& r : server.requests()) n += r.path == path;
    return n;
}

FixtureReply redirect(const std::string& location, int status = 302) {
    FixtureReply r;
    r.status = status;
    r.headers = {{"Location", location}};
    r.contentType = "text/html";
    return r;
}

TEST_F(WebViewTest, TheViewFollowsRedirectsItselfAndOffersEachTarget) {
    server_.setReply("/r1", redirect("/r2", 301));
    server_.setReply("/r2", redirect("sub/page.php", 303));  // relative to /r2
    server_.setReply("/sub/page.php", html("<title>终</title><a href='next.php'>下一页</a>"));
    server_.setReply("/sub/next.php", html("<title>次</title>"));
    web_->loadRequest(server_.url("/r1"));
    ASSERT_TRUE(waitFinished(1));
    std::vector<std::string> expected = {"should other " + server_.url("/r1"), "start",
                                         "should other " + server_.url("/r2"),
                                         "should other " + server_.url("/sub/page.php"), "finish 终"};
    EXPECT_EQ(log_->log, expected);
    EXPECT_EQ(web_->requestURL(), server_.url("/sub/page.php"));
    EXPECT_EQ(web_->document().baseUrl(), server_.url("/sub/page.php"));
    ASSERT_EQ(web_->document().links().size(), 1u);
    EXPECT_EQ(web_->document().links()[0].href, server_.url("/sub/next.php"));

    // A refused redirect stops the load where it is and leaves the page shown.
    log_->log.clear();
    log_->refused = {server_.url("/r2")};
    web_->loadRequest(server_.url("/r1"));
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    expected = {"should other " + server_.url("/r1"), "start", "should other " + server_.url("/r2"),
                "fail " + std::to_string(ui::WebError::kFrameLoadInterrupted)};
    EXPECT_EQ(log_->log, expected);
    EXPECT_EQ(web_->title(), "终");
    EXPECT_EQ(web_->requestURL(), server_.url("/sub/page.php"));

    // A redirect loop ends with an error.
    log_->log.clear();
    log_->refused.clear();
    server_.setReply("/loop", redirect("/loop"));
    web_->loadRequest(server_.url("/loop"));
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    EXPECT_EQ(log_->log.back(), "fail " + std::to_string(ui::WebError::kTooManyRedirects));
    EXPECT_EQ(requestsFor(server_, "/loop"), 11u);
}

TEST_F(WebViewTest, FramesLoadAsLoadsOfTheirOwnAndTheirLinksStayInTheFrame) {
    server_.setReply("/framed.php",
                     html("<title>框</title><p>页</p><iframe src='/ad.php' title='广告'></iframe>"
                          "<iframe src='/refused.php'></iframe>"));
    server_.setReply("/ad.php", redirect("/ad2.php"));
    server_.setReply("/ad2.php", html("<p><a href='/book/b.php'>广告链接</a></p>"));
    log_->refused = {server_.url("/refused.php")};
    web_->loadRequest(server_.url("/framed.php"));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_TRUE(folia::test::spinUntil([&] { return web_->frameURLs().at(0) == server_.url("/ad2.php"); }));
    std::vector<std::string> expected = {"should other " + server_.url("/framed.php"),
                                         "start",
                                         "finish 框",
                                         "should other frame " + server_.url("/ad.php"),
                                         "should other frame " + server_.url("/refused.php"),
                                         "should other frame " + server_.url("/ad2.php")};
    EXPECT_EQ(log_->log, expected);
    EXPECT_EQ(web_->frameURLs().at(1), "") << "a refused frame stays a link";
    EXPECT_EQ(requestsFor(server_, "/refused.php"), 0u);

    // The loaded frame shows its content in its box; its link is the frame's, and loads into it.
    log_->log.clear();
    tapLink(u"广告链接");
    ASSERT_TRUE(
        folia::test::spinUntil([&] { return web_->frameURLs().at(0) == server_.url("/book/b.php"); }));
    expected = {"should link frame " + server_.url("/book/b.php")};
    EXPECT_EQ(log_->log, expected);
    EXPECT_EQ(web_->title(), "框") << "the main page stays";
    EXPECT_EQ(web_->requestURL(), server_.url("/framed.php"));

    // The refused frame's placeholder link is a link of the page itself.
    log_->log.clear();
    tapLink(gfx::unicode::utf16(server_.url("/refused.php")));
    expected = {"should link " + server_.url("/refused.php")};
    EXPECT_EQ(log_->log, expected);
}

TEST_F(WebViewTest, AGetFormSendsItsFieldsAsAFormSubmission) {
    server_.setReply("/search.php",
                     html("<title>搜</title><form action='/s.php#x' method='get'><input type=hidden name=ct "
                          "value='book &amp; more'><input name=kw value='旧'><input type=password name=pw>"
                          "<input type=submit name=go value='搜索'></form>"
                          "<form action='/post.php' method=post><input name=q><button>发</button></form>"));
    server_.setReply("/s.php", html("<title>结果</title>"));
    web_->loadRequest(server_.url("/search.php"));
    ASSERT_TRUE(waitFinished(1));
    auto& blocks = web_->document().blocks();
    std::vector<size_t> fields, buttons;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind == ui::HtmlBlockKind::Field) fields.push_back(i);
        if (blocks[i].kind == ui::HtmlBlockKind::Button) buttons.push_back(i);
    }
    ASSERT_EQ(fields.size(), 3u);
    ASSERT_EQ(buttons.size(), 2u);
    auto kw = web_->fieldForBlock(fields[0]);
    ASSERT_TRUE(kw);
    EXPECT_EQ(kw->text(), "旧");
    EXPECT_TRUE(web_->fieldForBlock(fields[1])->isSecureTextEntry());
    EXPECT_EQ(kw->superview(), web_->scrollView()->subviews().front()) << "the field lies on the page";
    kw->setText("剑 来");
    web_->fieldForBlock(fields[1])->setText("x");

    // The POST form's button does nothing.
    log_->log.clear();
    auto tapBlock = [&](size_t block) {
        for (auto& f : web_->pageLayout().fragments()) {
            if (f.block != block) continue;
            gfx::Point p = web_->scrollView()->convertPointToView(f.frame.center(), nullptr);
            window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Began, p}});
            window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Ended, p}});
            return;
        }
        ADD_FAILURE() << "no fragment";
    };
    tapBlock(buttons[1]);
    EXPECT_TRUE(log_->log.empty());

    tapBlock(buttons[0]);
    ASSERT_TRUE(waitFinished(2));
    std::string sent =
        server_.url("/s.php") + "?ct=book+%26+more&kw=%E5%89%91+%E6%9D%A5&pw=x&go=%E6%90%9C%E7%B4%A2";
    EXPECT_EQ(log_->log.front(), "should form " + sent);
    EXPECT_EQ(web_->requestURL(), sent);
    EXPECT_EQ(server_.lastRequest().method, "GET");
    EXPECT_EQ(web_->title(), "结果");
}

// A page larger than the cap fails the load and shows nothing of it; an image past the cap is not
// shown, one within it is.
TEST_F(WebViewTest, APageOrImageLargerThanTheCapIsNotTaken) {
    web_->setMaxPageBytes(4096);
    std::string big = "<title>大</title>";
    while (big.size() < 6000) big += "<p>很长的一页</p>";
    server_.setReply("/big.php", html(big));
    web_->loadRequest(server_.url("/big.php"));
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    ASSERT_FALSE(log_->log.empty());
    EXPECT_EQ(log_->log.back().rfind("fail ", 0), 0u) << log_->log.back();
    EXPECT_EQ(web_->document().blocks().size(), 0u);

    gfx::Surface small(8, 8, 1);
    gfx::Surface large(200, 200, 1);
    FixtureReply smallPng{200, small.pngData(), "image/png"};
    std::string noisy = large.pngData();
    while (noisy.size() < 5000) noisy += std::string(1000, '\0');
    server_.setReply("/small.png", smallPng);
    server_.setReply("/large.png", FixtureReply{200, noisy, "image/png"});
    server_.setReply("/pics.php", html("<title>图</title><img src='/small.png'><img src='/large.png'>"));
    web_->loadRequest(server_.url("/pics.php"));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_TRUE(folia::test::spinUntil(
        [&] { return requestsFor(server_, "/small.png") == 1 && requestsFor(server_, "/large.png") == 1; }));
    folia::test::spinFor(0.2);
    size_t images = 0;
    for (auto& f : web_->pageLayout().fragments())
        if (f.kind == ui::HtmlFragmentKind::Image) {
            ++images;
            EXPECT_NE(f.src.find("small.png"), std::string::npos) << f.src;
        }
    EXPECT_EQ(images, 1u);
}

// A user name and password in a link's address are dropped: the delegate is offered the address
// without them and the request carries no credentials.
TEST_F(WebViewTest, CredentialsInAnAddressAreNeverSent) {
    const std::string port = std::to_string(server_.port());
    server_.setReply("/login.php",
                     html("<title>甲</title><a href='http://reader:secret@127.0.0.1:" + port +
                          "/book/b.php'>进入</a><img src='http://u:p@127.0.0.1:" + port + "/pic.png'>"));
    web_->loadRequest("http://name:pw@127.0.0.1:" + port + "/login.php");
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(web_->requestURL(), server_.url("/login.php"));
    tapLink(u"进入");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(web_->requestURL(), server_.url("/book/b.php"));
    ASSERT_TRUE(folia::test::spinUntil([&] { return requestsFor(server_, "/pic.png") == 1; }));
    for (const auto& line : log_->log) EXPECT_EQ(line.find('@'), std::string::npos) << line;
    for (const auto& request : server_.requests()) {
        SCOPED_TRACE(request.path);
        EXPECT_EQ(request.header("Authorization"), "");
    }
}

// A long page draws what the screen shows of it, not the whole page, wherever it is scrolled to.
TEST_F(WebViewTest, OnlyThePartOfThePageOnTheScreenIsDrawn) {
    std::string page = "<title>长</title>";
    for (int i = 0; i < 2000; ++i) page += "<p>第" + std::to_string(i) + "段</p>";
    server_.setReply("/long.php", html(page));
    web_->loadRequest(server_.url("/long.php"));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_GE(web_->pageLayout().fragments().size(), 2000u);
    for (double y : {0.0, web_->pageLayout().height() / 2}) {
        SCOPED_TRACE(y);
        web_->scrollView()->setContentOffset({0, y});
        gfx::Surface surface(320, 480);
        window_->renderScreen(surface.canvas());
        EXPECT_GT(web_->drawnFragmentCount(), 0u);
        EXPECT_LT(web_->drawnFragmentCount(), 100u);
    }
}

}  // namespace
