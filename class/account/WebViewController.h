#pragma once
// The product's web site ("官方网站") in a web view: the configured site host with "/?v=3", without the
// device suffix or any account value. A plain screen; a page that fails leaves it empty.
#include <memory>

#include "ui/ViewController.h"
#include "ui/WebView.h"

class WebViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void backAction();
    // The site's address.
    static std::string siteAddress();

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

    std::string className() const override { return "WebViewController"; }

private:
    std::shared_ptr<ui::WebView> webView_;
};
