#pragma once
// The root of the category tab: the category browser.
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"

class SortViewController : public BaseViewControllerViewController, public BCTabRoot {
public:
    SortViewController();

    std::string iconImageName() const override { return "icon3.png"; }
    // The list emptied and the first category shown again.
    void reflash_View() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::string className() const override { return "SortViewController"; }
};
