#pragma once
// A small web page viewer, not a browser engine: a page is fetched with the platform's HTTP client,
// parsed as HTML and drawn as flowing text, headings, images and links inside a scroll view. Scripts are
// not run, styles are not applied and forms are shown as their text only.
//
// Rules kept here:
// - Every navigation (loadRequest, loadHTMLString, a tapped link, back, forward, reload) first asks the
//   delegate's shouldStartLoadWithRequest with its navigation type; a refusal leaves everything as it
//   was. A tap on a link is LinkClicked, and only a yes navigates.
// - webViewDidStartLoad follows at once; webViewDidFinishLoad when the page's HTML has arrived and is
//   laid out (images arrive later and only redraw), or didFailLoadWithError. A load replaced by another
//   or stopped reports nothing more.
// - Only http and https addresses are fetched; any other fails with the unsupported-address error.
// - A link to the same page with another fragment scrolls to the anchor without loading.
// - An HTTP error status still shows the page the server sent, as browsers do.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "ui/HtmlDocument.h"
#include "ui/HtmlLayout.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace net {
class HttpRequest;
}

namespace ui {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotConnect = -1004;
    static constexpr int kUnknown = -1;
    int code = kUnknown;
    std::string description;
    std::string url;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(WebView& webView, const std::string& url,
                                            WebViewNavigationType type) {
        return (void)webView, (void)url, (void)type, true;
    }
    virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
    virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
    virtual void didFailLoadWithError(WebView& webView, const WebError& error) { (void)webView, (void)error; }
};

class WebView : public View {
public:
    explicit WebView(const gfx::Rect& frame = {});
    ~WebView() override;
    void didMake() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }

    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }

    // The address of the request loading now, or of the page shown.
    const std::string& requestURL() const { return requestURL_; }
    // The page's <title>.
    const std::string& title() const { return document_.title(); }
    bool isLoading() const { return loading_; }

    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    const HtmlDocument& document() const { return document_; }
    const HtmlLayout& pageLayout() const { return layout_; }
    // What a tap on a link does; the driver may call it with a link's address.
    void linkClicked(const std::string& url);
    // The link at a point in the web view's coordinates; empty when none.
    std::string linkAtPoint(gfx::Point p) const;

    void layoutSubviews() override;

private:
    class PageView;
    struct Entry {
        std::string url;
        bool isHtmlString = false;
        std::string html;
    };

    bool ask(const std::string& url, WebViewNavigationType type);
    void navigate(const std::string& url, WebViewNavigationType type, std::optional<int> historyIndex);
    void startFetch(const std::string& url, std::optional<int> historyIndex, bool replaceEntry);
    // Goes to a history entry again (reload, back, forward).
    void revisit(int index, WebViewNavigationType type, bool replaceEntry);
    void commit(const std::string& html, const Entry& entry, std::optional<int> historyIndex,
                bool replaceEntry);
    void fail(const WebError& error);
    void relayout();
    void loadImages();
    std::shared_ptr<gfx::Image> imageFor(const std::string& src) const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<PageView> page_;
    std::shared_ptr<net::HttpRequest> request_;
    std::vector<std::shared_ptr<net::HttpRequest>> imageRequests_;
    std::vector<std::pair<std::string, std::shared_ptr<gfx::Image>>> images_;
    HtmlDocument document_;
    HtmlLayout layout_;
    std::vector<Entry> history_;
    int index_ = -1;
    std::string requestURL_;
    bool loading_ = false;
    unsigned generation_ = 0;
    double laidOutWidth_ = -1;
};

}  // namespace ui
