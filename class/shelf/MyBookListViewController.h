#pragma once
// "我的书单": the reader's book lists as the operator's web site serves them for the signed-in session,
// shown in a web view that is loaded once per screen.
#include <memory>
#include <string>

#include "ui/ViewController.h"
#include "ui/WebView.h"

class MyBookListViewController : public ui::ViewController {
public:
    MyBookListViewController();

    // The page of the stored session on the operator's web host (the configured platform host).
    static std::string pageAddress();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void backAction();

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

    std::string className() const override { return "MyBookListViewController"; }

private:
    std::weak_ptr<ui::WebView> webView_;
};
