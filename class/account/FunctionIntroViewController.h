#pragma once
// The feature tour ("功能介绍"): five full-screen pictures paged sideways, without wrap-around and
// without page dots in sight. A plain screen: no loading wheel or breadcrumb of its own.
#include <memory>

#include "ui/ViewController.h"
#include "util/YKCoverFlow.h"

class FunctionIntroViewController : public ui::ViewController,
                                    public YKCoverFlowDelegate,
                                    public YKCoverFlowDataSource {
public:
    void viewDidLoad() override;
    void backAction();

    std::optional<int> numberOfItemsInCoverFlow(YKCoverFlow&) override { return 5; }
    std::optional<int> timeIntervalOfBanner(YKCoverFlow&) override { return 10; }
    std::optional<gfx::Point> originOfPageControlInBanner(YKCoverFlow&) override {
        return gfx::Point{144, 600};
    }
    std::shared_ptr<ui::View> coverFlowViewForItemAtIndex(YKCoverFlow&, int index) override;
    void coverFlowDidSelectItemAtIndex(YKCoverFlow&, int) override {}

    const std::shared_ptr<YKCoverFlow>& cfBanner() const { return cfBanner_; }

    std::string className() const override { return "FunctionIntroViewController"; }

private:
    std::shared_ptr<YKCoverFlow> cfBanner_;
};
