#pragma once
// The about screen ("关于"): the product's icon, name, version and disclaimer, a version check against
// the operator's platform host, and the product's web site and feature tour. A newer version's address
// is opened only when it is an http or https address.
#include <memory>

#include "account/VerService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"

class AboutViewController : public BaseViewControllerViewController,
                            public ServiceDelegate,
                            public ui::AlertViewDelegate {
public:
    AboutViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void creatView();
    void updateAction();
    void webAction();
    void functionAction();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    std::string className() const override { return "AboutViewController"; }

private:
    std::shared_ptr<VerService> service;
};
