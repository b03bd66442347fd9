#pragma once
// The root of the home tab: the bookstore's front page.
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"

class HomeViewController : public BaseViewControllerViewController, public BCTabRoot {
public:
    HomeViewController();

    std::string iconImageName() const override { return "icon2.png"; }
    // Back to the top and the home page asked for again.
    void reflash_View() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::string className() const override { return "HomeViewController"; }
};
