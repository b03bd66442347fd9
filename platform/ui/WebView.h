#pragma once
// A small web page viewer, not a browser engine: a page is fetched with the platform's HTTP client,
// parsed as HTML and drawn as flowing text, headings, images, links, frames and simple forms inside a
// scroll view. Scripts are not run and styles are not applied.
//
// Rules kept here:
// - Every load first asks the delegate's shouldStartLoadWithRequest with the address, the kind of load
//   and whether it is the main frame's; a refusal leaves everything as it was. The kinds: a tapped link
//   is LinkClicked, a submitted form FormSubmitted, back and forward BackForward, reload Reload, and
//   everything else (loadRequest, loadHTMLStringBaseURL, a redirect, a frame's own load) Other.
// - Redirects are followed by the view itself, at most 10 in a row: each target is offered as Other, in
//   the frame that is loading. A refused redirect ends a main-frame load with didFailLoadWithError
//   (kFrameLoadInterrupted); the page shown stays. The page's address (requestURL, the history entry)
//   and the base of its relative links are the final address.
// - webViewDidStartLoad follows at once (once per main-frame load, not per redirect); then
//   webViewDidFinishLoad when the page's HTML has arrived and is laid out (images and frames arrive
//   later and only redraw), or didFailLoadWithError. A load replaced by another or stopped reports
//   nothing more.
// - Frames (iframe, frame): once the page is shown, each frame's address is offered as an Other load
//   that is not the main frame's; an allowed one is fetched (redirects as above) and its text and links
//   are shown in the frame's box. A link tapped inside a frame is offered as LinkClicked, not main
//   frame, and loads into that frame. A frame refused or not yet loaded shows a link to its address, which
//   is a link of the page itself. Frame loads call neither did-start nor did-finish.
// - Forms: text inputs are text fields on the page; a submit button (or the return key in a form's
//   field) sends a GET form: its action address with the query replaced by the named fields, hidden
//   inputs and the pressed button's name and value, form-encoded in document order, as a FormSubmitted
//   main-frame load. POST forms are not submitted (their buttons do nothing).
// - Only http and https addresses are fetched; any other fails with the unsupported-address error. A user
//   name and password in an address are dropped before it is offered or fetched; they are never sent.
// - The page, each frame and each image is taken up to maxPageBytes (as the app's server replies are
//   capped); a larger main page fails the load (didFailLoadWithError), a larger frame or image is not
//   shown. At most kMaxImages images and kMaxFrames frames of a page are fetched. Only the part of the
//   page on the screen is drawn.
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

class TextField;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotConnect = -1004;
    static constexpr int kTooManyRedirects = -1007;
    static constexpr int kFrameLoadInterrupted = 102;
    static constexpr int kUnknown = -1;
    int code = kUnknown;
    std::string description;
    std::string url;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // url: the absolute address about to load; isMainFrame: false for a frame's load.
    virtual bool shouldStartLoadWithRequest(WebView&, const std::string& /*url*/, WebViewNavigationType,
                                            bool /*isMainFrame*/) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const WebError&) {}
};

class WebView : public View {
public:
    explicit WebView(const gfx::Rect& frame = {});
    ~WebView() override;
    void didMake() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }

    void loadRequest(const std::string& url);
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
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

    static constexpr size_t kDefaultMaxPageBytes = size_t{4} << 20;
    static constexpr size_t kMaxImages = 100;
    static constexpr size_t kMaxFrames = 16;
    void setMaxPageBytes(size_t bytes) { maxPageBytes_ = bytes; }
    size_t maxPageBytes() const { return maxPageBytes_; }
    // How many fragments of the page the last drawing drew (what the screen showed of it).
    size_t drawnFragmentCount() const { return drawnFragments_; }

    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    const HtmlDocument& document() const { return document_; }
    const HtmlLayout& pageLayout() const { return layout_; }
    // What a tap on a link does; the driver may call it with a link's address. frame: the frame the
    // link is in, -1 for the page's own.
    void linkClicked(const std::string& url, int frame = -1);
    // The address each frame shows now (empty until loaded), by frame number.
    std::vector<std::string> frameURLs() const;
    // The text field of a form's input block, once the page is shown.
    std::shared_ptr<TextField> fieldForBlock(size_t block) const;
    // What the submit button of a block does.
    void submitForm(size_t buttonBlock);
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

    class FieldReturn;
    struct Frame {
        std::string url;
        std::shared_ptr<net::HttpRequest> request;
    };

    bool ask(const std::string& url, WebViewNavigationType type, bool mainFrame = true);
    void navigate(const std::string& url, WebViewNavigationType type, std::optional<int> historyIndex);
    void startFetch(const std::string& url, std::optional<int> historyIndex, bool replaceEntry);
    void fetchMain(const std::string& url, int hops, std::optional<int> historyIndex, bool replaceEntry);
    void loadFrame(int frame, const std::string& url, int hops);
    void showFrame(int frame, const std::string& url, const std::string& html);
    void loadFrames();
    void makeFields();
    void placeFields();
    // Goes to a history entry again (reload, back, forward).
    void revisit(int index, WebViewNavigationType type, bool replaceEntry);
    void commit(const std::string& html, const Entry& entry, std::optional<int> historyIndex,
                bool replaceEntry);
    void fail(const WebError& error);
    void relayout();
    // One relayout on the next turn of the loop, however many images and frames arrived before it.
    void scheduleRelayout();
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
    std::vector<Frame> frames_;
    std::vector<std::pair<size_t, std::shared_ptr<TextField>>> fields_;
    std::shared_ptr<FieldReturn> fieldReturn_;
    size_t maxPageBytes_ = kDefaultMaxPageBytes;
    size_t drawnFragments_ = 0;
    bool relayoutPosted_ = false;
};

}  // namespace ui
