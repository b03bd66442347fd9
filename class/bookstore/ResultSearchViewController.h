#pragma once
// The partner site's search page for a keyword. Its links follow the partner link rules: the system's
// own books and chapters open natively, links into the partner domains get the session and the device
// suffix, everything else is refused. The comment wall opens it for a book title it shows.
#include <memory>
#include <string>

#include "frame/BaseViewControllerViewController.h"
#include "ui/WebView.h"

class ResultSearchViewController : public BaseViewControllerViewController, public ui::WebViewDelegate {
public:
    ResultSearchViewController();
    ~ResultSearchViewController() override;

    const std::string& search_key() const { return search_key_; }
    void setSearch_key(std::string key) { search_key_ = std::move(key); }

    // The search page's address, the keyword escaped as one query value.
    std::string searchPageAddress() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void backAction() override;

    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                    ui::WebViewNavigationType type, bool isMainFrame) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override;

    const std::shared_ptr<ui::WebView>& theWeb() const { return theWeb_; }
    const std::string& str_newurl() const { return str_newurl_; }

    std::string className() const override { return "ResultSearchViewController"; }

private:
    std::string search_key_;
    std::shared_ptr<ui::WebView> theWeb_;
    std::string str_newurl_;
    bool isshow_ = false;
};
