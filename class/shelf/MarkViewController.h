#pragma once
// The root of the shelf tab: reading history, downloaded packages and followed books.
#include "app/BCTabRoot.h"
#include "app/BaseViewControllerViewController.h"

class MarkViewController : public BaseViewControllerViewController, public BCTabRoot {
public:
    MarkViewController();

    std::string iconImageName() const override { return "icon1.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::string className() const override { return "MarkViewController"; }
};
