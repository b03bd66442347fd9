/*
 * Loads an HTML page, lays it out and draws it inside a scroll view, with real text fields placed
 * over the form's field boxes. A navigation asks the delegate, fetches the address one redirect at
 * a time and ends in commit, which replaces the page, updates the history and then starts the
 * pictures and frames. Those arrive later and cause a new layout through the main run loop. The
 * counter generation_ ties this together: stopLoading raises it, and callbacks that captured an
 * older value drop their result.
 */
#include "ui/WebView.h"

#include <cmath>

#include "codec/Escape.h"
#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"
#include "ui/HtmlUrl.h"
#include "ui/TextField.h"

namespace ui {

// The page itself: draws the laid-out page and turns taps into link clicks.
class WebView::PageView : public View {
public:
    // The web view holds the page, so the page points back with a plain pointer; a shared one
    // would make a cycle that keeps both alive.
    explicit PageView(WebView* owner) : View(gfx::Rect()), owner_(owner) {
        setBackgroundColor(gfx::Color::clear());
    }

    // Only what the clip lets through, the part of the page on the screen: a long page is not drawn
    // whole every frame.
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override {
        const gfx::Rect visible = rect.intersection(canvas.clipBounds());
        owner_->drawnFragments_ =
            visible.isEmpty() ? 0 : owner_->layout_.draw(canvas, visible, [this](const std::string& src) {
                return owner_->imageFor(src);
            });
    }
    void touchesBeganWithEvent(const TouchSet& touches, const Event&) override {
        tracking_ = !touches.empty();
        if (tracking_) start_ = touches.front()->locationInView(this);
    }
    void touchesMovedWithEvent(const TouchSet&, const Event&) override {}
    void touchesCancelledWithEvent(const TouchSet&, const Event&) override { tracking_ = false; }
    void touchesEndedWithEvent(const TouchSet& touches, const Event&) override {
        if (!tracking_ || touches.empty()) return;
        tracking_ = false;
        gfx::Point p = touches.front()->locationInView(this);
        // Movement is judged by the distance between start and end alone, and up to 10 points
        // still count as a tap: (100, 100) to (106, 108) is exactly 10 and passes.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > 10) return;
        const HtmlFragment* f = owner_->layout_.fragmentAtPoint(p);
        if (!f) return;
        if (f->kind == HtmlFragmentKind::Button) {
            // Copied out of the fragment first: the delegate asked on the way may go back to an
            // HTML-string page, which commits at once and replaces layout_, and f with it.
            size_t block = f->block;
            owner_->submitForm(block);
        } else if (!f->href.empty()) {
            std::string href = f->href;
            int frame = f->frameIndex;
            owner_->linkClicked(href, frame);
        }
    }

private:
    WebView* owner_;
    bool tracking_ = false;
    gfx::Point start_;
};

// The return key in a form's field submits the form, as browsers do.
class WebView::FieldReturn : public TextFieldDelegate {
public:
    explicit FieldReturn(WebView* owner) : owner_(owner) {}
    bool textFieldShouldReturn(TextField& field) override {
        // The field is found by its address, and the number stored beside it is the index of its
        // block in the document. A field that belongs to no form gives up the keyboard and does
        // nothing more.
        for (auto& [block, f] : owner_->fields_) {
            if (f.get() != &field) continue;
            int form = owner_->document_.blocks()[block].form;
            field.resignFirstResponder();
            if (form < 0) return false;
            // The form's first button, or the field itself when it has none.
            auto& blocks = owner_->document_.blocks();
            // When the form has no button the field's own block stands in; submitForm adds a name
            // and value of its own for buttons only, so nothing extra is sent.
            size_t pressed = block;
            for (size_t i = 0; i < blocks.size(); ++i) {
                if (blocks[i].kind == HtmlBlockKind::Button && blocks[i].form == form) {
                    pressed = i;
                    break;
                }
            }
            // Keeps the web view alive until the submit returns, even if the delegate lets go of
            // it meanwhile.
            auto keep = owner_->sharedAs<WebView>();
            owner_->submitForm(pressed);
            return false;
        }
        return true;
    }

private:
    WebView* owner_;
};

WebView::WebView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
}

// The handlers hold weak pointers, so one that still runs late finds no web view and returns.
WebView::~WebView() {
    if (request_) request_->cancel();
    for (auto& r : imageRequests_) r->cancel();
    for (auto& f : frames_) {
        if (f.request) f.request->cancel();
    }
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
    fieldReturn_ = std::make_shared<FieldReturn>(this);
}

// Without a delegate every load is allowed. The delegate may start another load from inside this
// call, so code that goes on afterwards with an earlier generation has to compare it again.
bool WebView::ask(const std::string& url, WebViewNavigationType type, bool mainFrame) {
    auto d = delegate();
    return !d || d->shouldStartLoadWithRequest(*this, url, type, mainFrame);
}

void WebView::stopLoading() {
    // Voids posted work and handlers from before, including those of the shown page's pictures and
    // frames. Their requests are not cancelled here; commit does that when the next page arrives.
    ++generation_;
    if (request_) request_->cancel();
    request_.reset();
    loading_ = false;
}

void WebView::loadRequest(const std::string& url) {
    navigate(url, WebViewNavigationType::Other, std::nullopt);
}

void WebView::navigate(const std::string& given, WebViewNavigationType type,
                       std::optional<int> historyIndex) {
    const std::string url = HtmlUrl::withoutUserInfo(given);
    if (!ask(url, type)) return;
    // A followed link to another place in the page already shown only scrolls: from page.html to
    // page.html#part2 there is no fetch, no start or finish call and no new history entry, just a
    // new address on the current one. Pages made from an HTML string do not take this path.
    if (type == WebViewNavigationType::LinkClicked && index_ >= 0 && !history_[index_].isHtmlString &&
        HtmlUrl::withoutFragment(url) == HtmlUrl::withoutFragment(history_[index_].url) &&
        url.find('#') != std::string::npos) {
        std::string fragment = url.substr(url.find('#') + 1);
        std::optional<double> y;
        if (auto block = document_.blockForAnchor(fragment)) y = layout_.topOfBlock(*block);
        double maxY = scrollView_->maximumContentOffset().y;
        // An unknown anchor scrolls to the top. One near the end stops at the last full screen: an
        // anchor at 1900 with a largest offset of 1500 gives 1500.
        scrollView_->setContentOffset({0, std::min(y.value_or(0), maxY)});
        history_[index_].url = url;
        requestURL_ = url;
        return;
    }
    startFetch(url, historyIndex, type == WebViewNavigationType::Reload);
}

void WebView::startFetch(const std::string& url, std::optional<int> historyIndex, bool replaceEntry) {
    stopLoading();
    // Read after stopLoading, so that this load carries the new number and the one it replaces
    // carries an old one.
    unsigned generation = generation_;
    requestURL_ = url;
    loading_ = true;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    if (!HtmlUrl::isHttp(url)) {
        // Posted rather than called directly, so the failure reaches the delegate after the caller
        // has returned. The delegate gets no start call for such an address.
        fnd::RunLoop::main().post([weak, generation, url] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->fail({WebError::kUnsupportedURL, "unsupported URL", url});
        });
        return;
    }
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    // The delegate may have started or stopped a load while hearing of this one; going on would
    // overwrite the newer request.
    if (generation != generation_) return;
    fetchMain(url, 0, historyIndex, replaceEntry);
}

namespace {

constexpr int kMaxRedirects = 10;

// A redirect status without a Location header does not count, so its body is shown like a page.
bool isRedirect(const net::HttpRequest& r) {
    int s = r.responseStatusCode();
    return (s == 301 || s == 302 || s == 303 || s == 307 || s == 308) &&
           !r.responseHeader("Location").empty();
}

int errorCode(const net::HttpRequest& r) {
    return r.errorKind() == net::ErrorKind::TimedOut            ? WebError::kTimedOut
           : r.errorKind() == net::ErrorKind::ConnectionFailure ? WebError::kCannotConnect
           : r.errorKind() == net::ErrorKind::InvalidURL        ? WebError::kUnsupportedURL
                                                                : WebError::kUnknown;
}

}  // namespace

// Fetches one hop. The generation stays the same along a chain of redirects, so stopLoading ends
// the whole chain.
void WebView::fetchMain(const std::string& url, int hops, std::optional<int> historyIndex,
                        bool replaceEntry) {
    unsigned generation = generation_;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    requestURL_ = url;
    if (!HtmlUrl::isHttp(url)) {
        fnd::RunLoop::main().post([weak, generation, url] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->fail({WebError::kUnsupportedURL, "unsupported URL", url});
        });
        return;
    }
    request_ = net::HttpRequest::requestWithURL(url);
    // Redirects are followed by hand so that the delegate is asked about each target and user
    // names and passwords are dropped from it.
    request_->setFollowsRedirects(false);
    request_->setMaxResponseBytes(maxPageBytes_);
    request_->setOnFinished([weak, generation, url, hops, historyIndex, replaceEntry](net::HttpRequest& r) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        // Holds the request while its own handler runs, since the reset below gives up the web
        // view's reference to it.
        auto keep = self->request_;
        self->request_.reset();
        if (isRedirect(r)) {
            // Location may be relative, so it is resolved against the address of this hop, not the
            // first one: c seen from /a/b becomes /a/c.
            std::string target =
                HtmlUrl::withoutUserInfo(HtmlUrl::resolve(url, r.responseHeader("Location")));
            // The count starts at 0, so ten redirects are followed and the eleventh fails.
            if (hops >= kMaxRedirects) {
                self->fail({WebError::kTooManyRedirects, "too many redirects", target});
                return;
            }
            if (!self->ask(target, WebViewNavigationType::Other, true)) {
                // A refused redirect leaves the old page on screen, so the address goes back to
                // that page's, or to empty when there is none.
                self->requestURL_ = self->index_ >= 0 ? self->history_[self->index_].url : std::string();
                self->fail({WebError::kFrameLoadInterrupted, "Frame load interrupted", target});
                return;
            }
            if (self->generation_ != generation) return;  // the delegate started another load
            self->fetchMain(target, hops + 1, historyIndex, replaceEntry);
            return;
        }
        std::string html = r.responseData();
        // The entry records the address the redirects ended at, which is also the base for the
        // page's relative links.
        self->commit(html, Entry{url, false, {}}, historyIndex, replaceEntry);
    });
    request_->setOnFailed([weak, generation, url](net::HttpRequest& r) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        int code = errorCode(r);
        self->request_.reset();
        self->fail({code, r.errorText(), url});
    });
    request_->startAsynchronous();
}

void WebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    std::string url = baseURL.empty() ? "about:blank" : baseURL;
    if (!ask(url, WebViewNavigationType::Other)) return;
    stopLoading();
    unsigned generation = generation_;
    requestURL_ = url;
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    if (generation != generation_) return;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    // The page is put in place on a later pass of the run loop, so a stopLoading or another load
    // before then cancels it. The entry keeps the HTML itself, which lets revisit show it again
    // without a fetch.
    fnd::RunLoop::main().post([weak, generation, html, url] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->commit(html, Entry{url, true, html}, std::nullopt, false);
    });
}

// Swaps in the new page. The old page's requests, pictures, frames and fields go first, because
// they are keyed by block, frame number or address of the old document.
void WebView::commit(const std::string& html, const Entry& entry, std::optional<int> historyIndex,
                     bool replaceEntry) {
    for (auto& r : imageRequests_) r->cancel();
    imageRequests_.clear();
    images_.clear();
    for (auto& f : frames_) {
        if (f.request) f.request->cancel();
    }
    frames_.clear();
    // The fields are subviews of page_; clearing the list alone would leave them on screen.
    for (auto& [block, field] : fields_) field->removeFromSuperview();
    fields_.clear();
    document_ = HtmlDocument::parse(html, entry.url);
    requestURL_ = entry.url;
    // A given index wins over replaceEntry: the position moves and the stored entries stay as they
    // are, so going back keeps the forward entries.
    if (historyIndex) {
        index_ = *historyIndex;
    } else if (replaceEntry && index_ >= 0) {
        history_[index_] = entry;
    } else {
        // A new page drops the entries ahead of the current one: with A, B, C and B shown, loading
        // D leaves A, B, D and index 2.
        history_.resize(index_ + 1);
        history_.push_back(entry);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    loading_ = false;
    laidOutWidth_ = -1;
    // Before relayout, which gives the fields their frames.
    makeFields();
    relayout();
    scrollView_->setContentOffset({0, 0});
    loadImages();
    unsigned generation = generation_;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
    // Frames wait until the delegate has heard that the page finished, and are skipped if it
    // started another load in that call. Pictures are already on their way, so the finish call
    // does not wait for them.
    if (generation == generation_) loadFrames();
}

std::vector<std::string> WebView::frameURLs() const {
    std::vector<std::string> out;
    // The address stays empty until that frame's page has arrived.
    for (auto& f : frames_) out.push_back(f.url);
    return out;
}

void WebView::loadFrames() {
    auto sources = document_.frameSources();
    if (sources.size() > kMaxFrames) sources.resize(kMaxFrames);
    // Sized before any load starts, since loadFrame ignores a number outside the list.
    frames_.resize(sources.size());
    unsigned generation = generation_;
    // Asking about one frame may start another load, so the generation is checked both before each
    // question and after it.
    for (size_t i = 0; i < sources.size() && generation == generation_; ++i) {
        if (ask(sources[i], WebViewNavigationType::Other, false) && generation == generation_)
            loadFrame(static_cast<int>(i), sources[i], 0);
    }
}

// Loads one frame, replacing a load it has in flight. An address that is not HTTP leaves the
// frame's content as it was.
void WebView::loadFrame(int frame, const std::string& given, int hops) {
    if (frame < 0 || frame >= static_cast<int>(frames_.size())) return;
    const std::string url = HtmlUrl::withoutUserInfo(given);
    if (auto& old = frames_[frame].request) old->cancel();
    frames_[frame].request.reset();
    if (!HtmlUrl::isHttp(url)) return;
    unsigned generation = generation_;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    auto request = net::HttpRequest::requestWithURL(url);
    request->setFollowsRedirects(false);
    request->setMaxResponseBytes(maxPageBytes_);
    request->setOnFinished([weak, generation, frame, url, hops](net::HttpRequest& r) {
        auto self = weak.lock();
        // This check also keeps the index below in range: frames_ is rebuilt by commit, and by
        // then the generation has moved on.
        if (!self || self->generation_ != generation) return;
        auto keep = self->frames_[frame].request;
        self->frames_[frame].request.reset();
        if (isRedirect(r)) {
            std::string target = HtmlUrl::resolve(url, r.responseHeader("Location"));
            // A refused or endless redirect ends quietly: the frame keeps what it showed and the
            // delegate hears of no failure, just as when the request fails.
            if (hops >= kMaxRedirects || !self->ask(target, WebViewNavigationType::Other, false)) return;
            if (self->generation_ == generation) self->loadFrame(frame, target, hops + 1);
            return;
        }
        self->showFrame(frame, url, r.responseData());
    });
    request->setOnFailed([weak, generation, frame](net::HttpRequest&) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        self->frames_[frame].request.reset();
    });
    frames_[frame].request = request;
    request->startAsynchronous();
}

void WebView::showFrame(int frame, const std::string& url, const std::string& html) {
    frames_[frame].url = url;
    HtmlDocument inner = HtmlDocument::parse(html, url);
    // The frame's text and links, a block a line; its own frames and controls are not shown.
    std::vector<HtmlRun> runs;
    for (auto& b : inner.blocks()) {
        if (b.kind != HtmlBlockKind::Text && b.kind != HtmlBlockKind::Heading) continue;
        // The break goes on the end of the previous block's last run, so a heading T and
        // paragraphs a and b become "T\n", "a\n", "b", with no break at the end.
        if (!runs.empty()) runs.back().text += '\n';
        for (auto r : b.runs) {
            if (b.kind == HtmlBlockKind::Heading) r.bold = true;
            runs.push_back(std::move(r));
        }
    }
    // A frame without text shows its title, or a single space, so that its content is never an
    // empty list.
    if (runs.empty()) runs.push_back(HtmlRun{inner.title().empty() ? " " : inner.title(), false, false, ""});
    document_.setFrameContent(frame, std::move(runs));
    scheduleRelayout();
}

// Makes a text field for each field block, without a size yet, and stores it under the block's
// index, the key that fieldForBlock, submitForm and placeFields rely on.
void WebView::makeFields() {
    auto& blocks = document_.blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != HtmlBlockKind::Field) continue;
        auto field = make<TextField>(gfx::Rect());
        field->setBorderStyle(TextBorderStyle::None);
        field->setText(blocks[i].value);
        field->setSecureTextEntry(blocks[i].secure);
        field->setDelegate(fieldReturn_);
        page_->addSubview(field);
        fields_.emplace_back(i, field);
    }
}

void WebView::placeFields() {
    for (auto& f : layout_.fragments()) {
        if (f.kind != HtmlFragmentKind::Field) continue;
        if (auto field = fieldForBlock(f.block)) field->setFrame(f.frame.insetBy(4, 2));
    }
}

std::shared_ptr<TextField> WebView::fieldForBlock(size_t block) const {
    for (auto& [b, field] : fields_) {
        if (b == block) return field;
    }
    return nullptr;
}

// Submits the form that the given block belongs to, as a query on its action address. A block
// outside any form, or a form whose method is not get, does nothing.
void WebView::submitForm(size_t buttonBlock) {
    auto& blocks = document_.blocks();
    if (buttonBlock >= blocks.size()) return;
    const HtmlBlock& pressed = blocks[buttonBlock];
    if (pressed.form < 0 || pressed.form >= static_cast<int>(document_.forms().size())) return;
    const HtmlForm& form = document_.forms()[pressed.form];
    if (form.method != "get") return;
    codec::FormFields fields;
    for (auto& c : form.controls) {
        // The value from the page is the default; a control with a text field on screen sends what
        // the field holds now.
        std::string value = c.value;
        if (c.block >= 0) {
            if (auto field = fieldForBlock(static_cast<size_t>(c.block))) value = field->text();
        }
        fields.emplace_back(c.name, value);
    }
    // Only the pressed button is sent, so the server can tell which of several was used.
    if (pressed.kind == HtmlBlockKind::Button && !pressed.name.empty())
        fields.emplace_back(pressed.name, pressed.value);
    HtmlUrl target = HtmlUrl::parse(form.action);
    // Replaces any query the action already had: find?x=1 with the field q set to cat becomes
    // find?q=cat.
    target.query = codec::formBody(fields);
    target.fragment.reset();
    auto keep = sharedAs<WebView>();
    navigate(target.toString(), WebViewNavigationType::FormSubmitted, std::nullopt);
}

// The document, layout and history are left alone, so the last page stays on screen and usable.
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
    // A copy, because the delegate may change the history while it is asked.
    Entry entry = history_[index];
    if (!ask(entry.url, type)) return;
    if (entry.isHtmlString) {
        stopLoading();
        requestURL_ = entry.url;
        if (auto d = delegate()) d->webViewDidStartLoad(*this);
        // A page kept as HTML is committed before goBack, goForward or reload returns, unlike a
        // fetched one.
        commit(entry.html, entry, index, false);
        return;
    }
    // The index is only passed along here; index_ moves in commit, so a failed fetch leaves the
    // current position unchanged.
    startFetch(entry.url, index, replaceEntry);
}

void WebView::linkClicked(const std::string& url, int frame) {
    auto keep = sharedAs<WebView>();
    if (frame >= 0 && frame < static_cast<int>(frames_.size())) {
        // A link inside a frame loads into that frame and makes no history entry. A number outside
        // the list means the link belongs to the page itself.
        if (ask(url, WebViewNavigationType::LinkClicked, false)) loadFrame(frame, url, 0);
        return;
    }
    navigate(url, WebViewNavigationType::LinkClicked, std::nullopt);
}

std::string WebView::linkAtPoint(gfx::Point p) const {
    // The point is converted to page coordinates, which takes in the scroll position: with the
    // page scrolled 300 down, (10, 20) looks up (10, 320).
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
            // A picture that has not arrived has no size to give; its arrival schedules another
            // layout with the real one.
            if (auto image = imageFor(src)) return image->size();
            return std::nullopt;
        });
    // Remembered so that layoutSubviews lays the page out again only when the width differs.
    laidOutWidth_ = width;
    page_->setFrame(gfx::Rect(0, 0, width, layout_.height()));
    scrollView_->setContentSize({width, layout_.height()});
    placeFields();
    page_->setNeedsDisplay();
}

void WebView::scheduleRelayout() {
    // Several arrivals before the posted layout runs share it: five pictures cost one layout, not
    // five.
    if (relayoutPosted_) return;
    relayoutPosted_ = true;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    unsigned generation = generation_;
    fnd::RunLoop::main().post([weak, generation] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the generation check; otherwise a layout dropped as stale would leave the
        // flag set and block all later ones.
        self->relayoutPosted_ = false;
        if (self->generation_ == generation) self->relayout();
    });
}

void WebView::loadImages() {
    std::vector<std::string> wanted;
    for (auto& b : document_.blocks()) {
        if (wanted.size() >= kMaxImages) break;
        if (b.kind != HtmlBlockKind::Image || !HtmlUrl::isHttp(b.src)) continue;
        // A picture used several times is fetched once, and its blocks all find it through
        // imageFor. The limit therefore counts distinct addresses.
        if (std::find(wanted.begin(), wanted.end(), b.src) == wanted.end()) wanted.push_back(b.src);
    }
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    unsigned generation = generation_;
    for (auto& src : wanted) {
        // The block keeps the address as written; the fetch drops any user name and password.
        auto request = net::HttpRequest::requestWithURL(HtmlUrl::withoutUserInfo(src));
        request->setMaxResponseBytes(maxPageBytes_);
        request->setOnFinished([weak, generation, src](net::HttpRequest& r) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            if (auto image = gfx::Image::imageWithData(r.responseData())) {
                // Stored under the address as written in the page, which is what the blocks look
                // it up by. Data that cannot be decoded is ignored and the page stays as it was.
                self->images_.emplace_back(src, image);
                self->scheduleRelayout();
            }
        });
        request->startAsynchronous();
        imageRequests_.push_back(request);
    }
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    // Line breaks depend on the width alone; a change of height is left to the scroll view's
    // autoresizing.
    if (laidOutWidth_ != bounds().width()) relayout();
}

}  // namespace ui
