#pragma once
// A row of equally wide item views over a horizontal scroll view, in the linear arrangement: item i
// sits at x = i * itemWidth. A released drag settles on the nearest item without carrying on by
// itself. With wrap, scrolling past the last item goes to the first and before the first to the last.
// Every item view is made when the data is loaded; a tap on the strip selects the item under the finger;
// numberOfVisibleItems is kept for the owner's information only.
#include <memory>
#include <vector>

#include "ui/GestureRecognizer.h"
#include "ui/ScrollView.h"

class CarouselView;

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual int numberOfItemsInCarousel(CarouselView& carousel) = 0;
    virtual std::shared_ptr<ui::View> carouselViewForItemAtIndex(CarouselView& carousel, int index) = 0;
};

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    virtual int numberOfVisibleItemsInCarousel(CarouselView&) { return 3; }
    virtual double carouselItemWidth(CarouselView& carousel) = 0;
    virtual bool carouselShouldWrap(CarouselView&) { return false; }
    virtual void carouselDidScroll(CarouselView&) {}
    virtual void carouselWillBeginDragging(CarouselView&) {}
    virtual void carouselDidEndDraggingWillDecelerate(CarouselView&, bool) {}
    virtual void carouselDidEndDecelerating(CarouselView&) {}
    virtual void carouselDidEndScrollingAnimation(CarouselView&) {}
    virtual void carouselDidSelectItemAtIndex(CarouselView&, int) {}
};

enum class CarouselType { Linear, Rotary };

class CarouselView : public ui::View, public ui::ScrollViewDelegate {
public:
    explicit CarouselView(const gfx::Rect& frame = {});
    void didMake() override;

    void setDataSource(std::weak_ptr<CarouselDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    void setDelegate(std::weak_ptr<CarouselDelegate> delegate) { delegate_ = std::move(delegate); }
    CarouselType type() const { return type_; }
    void setType(CarouselType type) { type_ = type; }
    // Whether a released flick carries the items on (off: it settles on the nearest item).
    bool scrollsWithMomentum() const { return momentum_; }
    void setScrollsWithMomentum(bool on) { momentum_ = on; }

    // Asks the data source again for every item.
    void reloadData();
    int numberOfItems() const { return static_cast<int>(items_.size()); }
    double itemWidth() const { return itemWidth_; }
    int currentItemIndex() const;
    std::shared_ptr<ui::View> itemViewAtIndex(int index) const;
    void scrollToItemAtIndex(int index, bool animated);
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }

    void layoutSubviews() override;

    // ScrollViewDelegate
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

    std::string className() const override { return "CarouselView"; }

private:
    void tapped(ui::GestureRecognizer& recognizer);
    void placeItems();

    std::weak_ptr<CarouselDataSource> dataSource_;
    std::weak_ptr<CarouselDelegate> delegate_;
    CarouselType type_ = CarouselType::Linear;
    bool momentum_ = true;
    std::shared_ptr<ui::ScrollView> scroll_;
    std::vector<std::shared_ptr<ui::View>> items_;
    double itemWidth_ = 0;
    bool loaded_ = false;
};
