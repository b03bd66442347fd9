#pragma once
// A paged strip of views over the carousel: a banner that advances by itself (type 0), a row of small
// items (type 1) or full-size pages (type 2). The owner supplies pages and timing; every operation of
// the two protocols is optional and a missing answer counts as 0 pages, no view, no timer or no dots.
//
// The banner's timer holds the banner weakly and stops when the banner leaves its window, so a
// released or replaced banner neither stays alive nor keeps moving; back in a window (the home page
// shown again after a pushed screen) it starts again with the owner's interval. An interval of 0 or
// less starts no timer.
#include <memory>
#include <optional>

#include "foundation/Timer.h"
#include "util/CarouselView.h"
#include "util/YKPageControl.h"

class YKCoverFlow;

class YKCoverFlowDelegate {
public:
    virtual ~YKCoverFlowDelegate() = default;
    virtual std::shared_ptr<ui::View> coverFlowViewForItemAtIndex(YKCoverFlow&, int) { return nullptr; }
    virtual void coverFlowDidSelectItemAtIndex(YKCoverFlow&, int) {}
};

class YKCoverFlowDataSource {
public:
    virtual ~YKCoverFlowDataSource() = default;
    virtual std::optional<int> numberOfItemsInCoverFlow(YKCoverFlow&) { return std::nullopt; }
    virtual std::optional<int> timeIntervalOfBanner(YKCoverFlow&) { return std::nullopt; }
    virtual std::optional<gfx::Point> originOfPageControlInBanner(YKCoverFlow&) { return std::nullopt; }
};

enum class YKCoverFlowType { Banner = 0, SmallItems = 1, FullPages = 2 };

class YKCoverFlow : public ui::View,
                    public CarouselDataSource,
                    public CarouselDelegate,
                    public YKPageControlDataSource {
public:
    static constexpr double kDraggedInterval = 10.0;

    YKCoverFlow(const gfx::Rect& frame, YKCoverFlowType type, bool wrap,
                std::weak_ptr<YKCoverFlowDelegate> delegate, std::weak_ptr<YKCoverFlowDataSource> dataSource,
                int curIndex);
    void didMake() override;

    // Advances one page.
    void timerAction();
    void killTimer();
    void buttonTapped() {}

    std::shared_ptr<YKCoverFlowDelegate> delegate_cf() const { return delegate_cf_.lock(); }
    void setDelegate_cf(std::weak_ptr<YKCoverFlowDelegate> d) { delegate_cf_ = std::move(d); }
    std::shared_ptr<YKCoverFlowDataSource> dataSource_cf() const { return dataSource_cf_.lock(); }
    void setDataSource_cf(std::weak_ptr<YKCoverFlowDataSource> d) { dataSource_cf_ = std::move(d); }
    YKCoverFlowType type() const { return type_; }
    const std::shared_ptr<CarouselView>& carousel() const { return carousel_; }
    const std::shared_ptr<YKPageControl>& pc() const { return pc_; }
    // The running auto-advance timer, or nullptr.
    fnd::Timer* timer() const;

    void willMoveToWindow(ui::Window* newWindow) override;

    // CarouselDataSource / CarouselDelegate
    int numberOfItemsInCarousel(CarouselView&) override;
    std::shared_ptr<ui::View> carouselViewForItemAtIndex(CarouselView&, int index) override;
    int numberOfVisibleItemsInCarousel(CarouselView&) override { return 3; }
    double carouselItemWidth(CarouselView&) override;
    bool carouselShouldWrap(CarouselView&) override { return wrap_; }
    void carouselDidScroll(CarouselView&) override;
    void carouselWillBeginDragging(CarouselView&) override { killTimer(); }
    void carouselDidEndDraggingWillDecelerate(CarouselView&, bool) override;
    void carouselDidSelectItemAtIndex(CarouselView&, int index) override;

    // YKPageControlDataSource
    int numberOfPageInPageControl() override;
    double spacingOfRowInPageControl() override { return 5.0; }
    std::string nameOfCurNodePic() override { return "bannerGreen.png"; }
    std::string nameOfOtherNodePic() override { return "bannerBlack.png"; }
    gfx::Point originOfPageControl() override;
    int currentPageIndex() override;

    std::string className() const override { return "YKCoverFlow"; }

private:
    void startTimer(double interval);

    fnd::ScopedTimer timer_;
    std::shared_ptr<CarouselView> carousel_;
    YKCoverFlowType type_;
    bool wrap_;
    std::shared_ptr<YKPageControl> pc_;
    std::weak_ptr<YKCoverFlowDataSource> dataSource_cf_;
    std::weak_ptr<YKCoverFlowDelegate> delegate_cf_;
    int curIndex_;
};
