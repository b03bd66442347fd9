#pragma once
// One book's page on the partner site, for a book of another source. Its links load as the site
// gives them; a link to one of the system's own books or chapters opens natively. After the first
// finished load a notice says where the reader is going and where bookmarks are kept.
#include <memory>
#include <string>

#include "frame/BaseViewControllerViewController.h"
#include "ui/WebView.h"

class SourceViewController : public BaseViewControllerViewController, public ui::WebViewDelegate {
public:
    SourceViewController();
    ~SourceViewController() override;

    const std::string& bookId_() const { return bookIdValue_; }
    void setBookId_(std::string id) { bookIdValue_ = std::move(id); }
    const std::string& sourceId() const { return sourceId_; }
    void setSourceId(std::string id) { sourceId_ = std::move(id); }
    const std::string& authorName() const { return authorName_; }
    void setAuthorName(std::string name) { authorName_ = std::move(name); }

    // The book page's address; the ids are escaped as query values.
    std::string bookPageAddress() const;

    void viewDidLoad() override;
    void back();

    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                    ui::WebViewNavigationType type, bool isMainFrame) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

    std::string className() const override { return "SourceViewController"; }

private:
    std::string bookIdValue_;
    std::string sourceId_;
    std::string authorName_;
    std::shared_ptr<ui::WebView> webView_;
    bool isFirst_ = true;
};
