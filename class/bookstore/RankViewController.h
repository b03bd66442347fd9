#pragma once
// A portal onto the partner search site: its front page in a web view, a search field in the
// navigation bar with the reader's history and suggestions, searches sent to the site's search page,
// and the partner link rules. It carries a tab icon and answers the refresh like the tab roots, but no
// screen opens it and the tab shell does not include it.
#include <memory>
#include <string>
#include <vector>

#include "bookstore/SearchService.h"
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"
#include "ui/WebView.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class RankViewController : public BaseViewControllerViewController,
                           public BCTabRoot,
                           public ServiceDelegate,
                           public ui::WebViewDelegate,
                           public ui::TextFieldDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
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

    void send(const std::string& text);

    void serviceFinished(int handle) override;

    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                    ui::WebViewNavigationType type, bool isMainFrame) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override;

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& textField, ui::Range range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 40;
    }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::WebView>& theWeb() const { return theWeb_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    const std::string& str_newurl() const { return str_newurl_; }

    std::string className() const override { return "RankViewController"; }

private:
    void goSearch();
    void cancelAction();
    void showCancelButton();
    void hiddenCancelButton();
    void creatCells();
    gfx::Rect webFrame() const;

    std::shared_ptr<ui::WebView> theWeb_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::ImageView> search_bgimage_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::TableView> table_;
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    std::vector<std::shared_ptr<Item>> sourceArray_;
    int whichShow_ = 1;
    int count_ = 0;
    std::shared_ptr<SearchService> service_;
    std::string str_newurl_;
    bool isshow_ = false;
    int cnn_ = 0;
    double nextTime_ = 0;
};
