#pragma once
// A portal onto the partner search site: its front page in a web view, a search field in the
// navigation bar with the reader's history and suggestions, searches sent to the site's search page,
// and the partner link rules. It carries a tab icon and answers the refresh like the tab roots, but no
// screen opens it and the tab shell does not include it.
#include <memory>
#include <string>
#include <vector>

#include "bookstore/SearchEditor.h"
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"
#include "ui/TextField.h"
#include "ui/WebView.h"

namespace ui {
class TableView;
}  // namespace ui

class RankViewController : public BaseViewControllerViewController,
                           public BCTabRoot,
                           public ui::WebViewDelegate {
public:
    RankViewController();
    ~RankViewController() override;

    std::string iconImageName() const override { return "icon5.png"; }
    // The partner site's front page again.
    void reflash_View() override;
    // The current page again.
    void reflash();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Sends the term to the site's search page (a blank term alerts) and closes the editing.
    void send(const std::string& text);

    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                    ui::WebViewNavigationType type, bool isMainFrame) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override;

    const std::shared_ptr<ui::WebView>& theWeb() const { return theWeb_; }
    const std::shared_ptr<ui::TextField>& textField() const { return editor_->textField(); }
    const std::shared_ptr<ui::TableView>& table() const { return editor_->list(); }
    const std::string& str_newurl() const { return str_newurl_; }

    std::string className() const override { return "RankViewController"; }

private:
    gfx::Rect webFrame() const;

    std::shared_ptr<ui::WebView> theWeb_;
    std::shared_ptr<bookstore::SearchEditor> editor_;
    std::string str_newurl_;
    bool isshow_ = false;
    int cnn_ = 0;
    double nextTime_ = 0;
};
