#include "ui/WebView.h"

#include <cmath>

#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"
#include "ui/HtmlUrl.h"

namespace ui {

// The page itself: draws the laid-out page and turns taps into link clicks.
class WebView::PageView : public View {
public:
    explicit PageView(WebView* owner) : View(gfx::Rect()), owner_(owner) {
        setBackgroundColor(gfx::Color::clear());
    }

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override {
        owner_->layout_.draw(canvas, rect, [this](const std::string& src) { return owner_->imageFor(src); });
    }
    void touchesBegan(const TouchSet& touches, const Event&) override {
        tracking_ = !touches.empty();
        if (tracking_) start_ = touches.front()->locationInView(this);
    }
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override { tracking_ = false; }
    void touchesEnded(const TouchSet& touches, const Event&) override {
        if (!tracking_ || touches.empty()) return;
        tracking_ = false;
        gfx::Point p = touches.front()->locationInView(this);
        if (std::hypot(p.x - start_.x, p.y - start_.y) > 10) return;
        std::string href = owner_->layout_.linkAtPoint(p);
        if (!href.empty()) owner_->linkClicked(href);
    }

private:
    WebView* owner_;
    bool tracking_ = false;
    gfx::Point start_;
};

WebView::WebView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
}

WebView::~WebView() {
    if (request_) request_->cancel();
    for (auto& r : imageRequests_) r->cancel();
}

void WebView::didMake() {
    View::didMake();
    scrollView_ = make<ScrollView>(bounds());
    scrollView_->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setBackgroundColor(gfx::Color::clear());
    addSubview(scrollView_);
    page_ = make<PageView>(this);
    scrollView_->addSubview(page_);
}

bool WebView::ask(const std::string& url, WebViewNavigationType type) {
    auto d = delegate();
    return !d || d->shouldStartLoadWithRequest(*this, url, type);
}

void WebView::stopLoading() {
    ++generation_;
    if (request_) request_->cancel();
    request_.reset();
    loading_ = false;
}

void WebView::loadRequest(const std::string& url) {
    navigate(url, WebViewNavigationType::Other, std::nullopt);
}

void WebView::navigate(const std::string& url, WebViewNavigationType type, std::optional<int> historyIndex) {
    if (!ask(url, type)) return;
    if (type == WebViewNavigationType::LinkClicked && index_ >= 0 && !history_[index_].isHtmlString &&
        HtmlUrl::withoutFragment(url) == HtmlUrl::withoutFragment(history_[index_].url) &&
        url.find('#') != std::string::npos) {
        std::string fragment = url.substr(url.find('#') + 1);
        std::optional<double> y;
        if (auto block = document_.blockForAnchor(fragment)) y = layout_.topOfBlock(*block);
        double maxY = scrollView_->maximumContentOffset().y;
        scrollView_->setContentOffset({0, std::min(y.value_or(0), maxY)});
        history_[index_].url = url;
        requestURL_ = url;
        return;
    }
    startFetch(url, historyIndex, type == WebViewNavigationType::Reload);
}

void WebView::startFetch(const std::string& url, std::optional<int> historyIndex, bool replaceEntry) {
    stopLoading();
    unsigned generation = generation_;
    requestURL_ = url;
    loading_ = true;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    if (!HtmlUrl::isHttp(url)) {
        fnd::RunLoop::main().post([weak, generation, url] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->fail({WebError::kUnsupportedURL, "unsupported URL", url});
        });
        return;
    }
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    if (generation != generation_) return;
    request_ = net::HttpRequest::requestWithURL(url);
    request_->setOnFinished([weak, generation, url, historyIndex, replaceEntry](net::HttpRequest& r) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        std::string html = r.responseData();
        self->request_.reset();
        self->commit(html, Entry{url, false, {}}, historyIndex, replaceEntry);
    });
    request_->setOnFailed([weak, generation, url](net::HttpRequest& r) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        int code = r.errorKind() == net::ErrorKind::TimedOut            ? WebError::kTimedOut
                   : r.errorKind() == net::ErrorKind::ConnectionFailure ? WebError::kCannotConnect
                   : r.errorKind() == net::ErrorKind::InvalidURL        ? WebError::kUnsupportedURL
                                                                        : WebError::kUnknown;
        self->request_.reset();
        self->fail({code, r.errorText(), url});
    });
    request_->startAsynchronous();
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    std::string url = baseURL.empty() ? "about:blank" : baseURL;
    if (!ask(url, WebViewNavigationType::Other)) return;
    stopLoading();
    unsigned generation = generation_;
    requestURL_ = url;
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    if (generation != generation_) return;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    fnd::RunLoop::main().post([weak, generation, html, url] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->commit(html, Entry{url, true, html}, std::nullopt, false);
    });
}

void WebView::commit(const std::string& html, const Entry& entry, std::optional<int> historyIndex,
                     bool replaceEntry) {
    for (auto& r : imageRequests_) r->cancel();
    imageRequests_.clear();
    images_.clear();
    document_ = HtmlDocument::parse(html, entry.url);
    if (historyIndex) {
        index_ = *historyIndex;
    } else if (replaceEntry && index_ >= 0) {
        history_[index_] = entry;
    } else {
        history_.resize(index_ + 1);
        history_.push_back(entry);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    loading_ = false;
    laidOutWidth_ = -1;
    relayout();
    scrollView_->setContentOffset({0, 0});
    loadImages();
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(const WebError& error) {
    loading_ = false;
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

void WebView::reload() {
    if (index_ >= 0) revisit(index_, WebViewNavigationType::Reload, true);
}

void WebView::goBack() {
    if (canGoBack()) revisit(index_ - 1, WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
    if (canGoForward()) revisit(index_ + 1, WebViewNavigationType::BackForward, false);
}

void WebView::revisit(int index, WebViewNavigationType type, bool replaceEntry) {
    Entry entry = history_[index];
    if (!ask(entry.url, type)) return;
    if (entry.isHtmlString) {
        stopLoading();
        requestURL_ = entry.url;
        if (auto d = delegate()) d->webViewDidStartLoad(*this);
        commit(entry.html, entry, index, false);
        return;
    }
    startFetch(entry.url, index, replaceEntry);
}

void WebView::linkClicked(const std::string& url) {
    auto keep = sharedAs<WebView>();
    navigate(url, WebViewNavigationType::LinkClicked, std::nullopt);
}

std::string WebView::linkAtPoint(gfx::Point p) const {
    return layout_.linkAtPoint(convertPointToView(p, page_.get()));
}

std::shared_ptr<gfx::Image> WebView::imageFor(const std::string& src) const {
    for (auto& [s, image] : images_) {
        if (s == src) return image;
    }
    return nullptr;
}

void WebView::relayout() {
    double width = bounds().width();
    layout_ =
        HtmlLayout::layout(document_, width, [this](const std::string& src) -> std::optional<gfx::Size> {
            if (auto image = imageFor(src)) return image->size();
            return std::nullopt;
        });
    laidOutWidth_ = width;
    page_->setFrame(gfx::Rect(0, 0, width, layout_.height()));
    scrollView_->setContentSize({width, layout_.height()});
    page_->setNeedsDisplay();
}

void WebView::loadImages() {
    std::vector<std::string> wanted;
    for (auto& b : document_.blocks()) {
        if (b.kind != HtmlBlockKind::Image || !HtmlUrl::isHttp(b.src)) continue;
        if (std::find(wanted.begin(), wanted.end(), b.src) == wanted.end()) wanted.push_back(b.src);
    }
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    unsigned generation = generation_;
    for (auto& src : wanted) {
        auto request = net::HttpRequest::requestWithURL(src);
        request->setOnFinished([weak, generation, src](net::HttpRequest& r) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            if (auto image = gfx::Image::imageWithData(r.responseData())) {
                self->images_.emplace_back(src, image);
                self->relayout();
            }
        });
        request->startAsynchronous();
        imageRequests_.push_back(request);
    }
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    if (laidOutWidth_ != bounds().width()) relayout();
}

}  // namespace ui
