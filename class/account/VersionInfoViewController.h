#pragma once
// The version-information screen ("版本信息"): a plain screen with its back button. No screen opens it.
#include "ui/ViewController.h"

class VersionInfoViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void backAction();

    std::string className() const override { return "VersionInfoViewController"; }
};
