#pragma once
// The root of the user-centre tab: the account and settings menu.
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"

class UserCenterViewController : public BaseViewControllerViewController, public BCTabRoot {
public:
    UserCenterViewController();

    std::string iconImageName() const override { return "icon4.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::string className() const override { return "UserCenterViewController"; }
};
