// The web view against pages served on 127.0.0.1: loading, link taps through the delegate, history.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "support/FixtureServer.h"
#include "support/Spin.h"
#include "ui/WebView.h"
#include "ui/Window.h"

namespace {

using folia::test::FixtureReply;
using ui::WebView;
using ui::WebViewNavigationType;

// Loads pages from a local fixture server into a web view in a window and checks the order of its
// delegate callbacks. The log struct turns each callback into a string and can refuse link clicks,
// while other navigation types pass. The fixture registers two pages, the first linking to the
// second, and shares the log with the view. Tests start a load or tap a link, spin until the
// running count of finishes is reached, then compare titles, requests and the log.
struct WebLog : ui::WebViewDelegate {
    std::vector<std::string> log;
    bool allowLinks = true;
    int finished = 0;
    bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type) override {
        // Indexed by the enumerator's numeric value, so the order must follow
        // WebViewNavigationType; a value above 5 would read past the end.
        const char* names[] = {"link", "form", "backforward", "reload", "resubmit", "other"};
        log.push_back(std::string("should ") + names[static_cast<int>(type)] + " " + url);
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
        // The count is not reset within a test, so n is cumulative: first load 1, link tap 2,
        // going back 3.
        return folia::test::spinUntil([&] { return log_->finished >= n; });
    }
    // Taps the first fragment of the link with this text, as a finger would.
    void tapLink(const std::u16string& text) {
        for (auto& f : web_->pageLayout().fragments()) {
            // The whole fragment must equal the text, and the href check skips plain text with the
            // same words. Without a match the failure is recorded but the test runs on.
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
    // A refused link gives no callback to wait for, so the loop spins for a fixed time in which an
    // unwanted request could still arrive.
    folia::test::spinFor(0.1);
    EXPECT_EQ(server_.requestCount(), 1u) << "a refused link loads nothing";
    EXPECT_EQ(web_->title(), "甲");

    log_->allowLinks = true;
    tapLink(u"下一页");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(web_->title(), "乙");
    EXPECT_EQ(server_.lastRequest().query, "bid=7");
    // The first "should link" is the refused tap, with no "start" after it; the second is the
    // allowed one. These seven entries fill indices 0 to 6, so going back is logged at index 7.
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
    // A failed load does not raise the finished count, so this waits on isLoading instead of
    // waitFinished.
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    ASSERT_FALSE(log_->log.empty());
    EXPECT_EQ(log_->log.back().rfind("fail ", 0), 0u);

    log_->log.clear();
    web_->loadRequest("file:///etc/passwd");
    ASSERT_TRUE(folia::test::spinUntil([&] { return !web_->isLoading(); }));
    // The delegate is still asked about the unsupported scheme, but the failure comes without a
    // "start" before it.
    std::vector<std::string> expected = {"should other file:///etc/passwd", "fail -1002"};
    EXPECT_EQ(log_->log, expected);
    EXPECT_EQ(web_->document().blocks().size(), 0u);
}

TEST_F(WebViewTest, HtmlStringsResolveLinksAgainstTheirBaseAndScriptsDoNotRun) {
    // The href begins with a slash, so it keeps the host of the base and drops its /base/ path.
    web_->loadHTMLString("<title>t</title><script>location='x'</script><a href='/book/a.php'>go</a>",
                         server_.url("/base/"));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_EQ(web_->document().links().size(), 1u);
    EXPECT_EQ(web_->document().links()[0].href, server_.url("/book/a.php"));
    // Neither the title nor the script source may leak into the text.
    EXPECT_EQ(web_->document().plainText(), "go\n");
    tapLink(u"go");
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(web_->title(), "甲");
}

}  // namespace
