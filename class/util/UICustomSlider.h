#pragma once
// A horizontal slider drawn from pictures: the user drags a thumb along a track to pick a whole number
// between min and max, shown as "number/max" in a bubble above the thumb. The slider places the bubble
// and takes it away at the end of a drag; whoever wants it on screen adds bubble() to a view.
//
// The arithmetic is the slider's own and kept as it is: a drag maps the thumb's x to
// (max - min) / (W - 30) * x + min, while moveOfNumber places n at (W - 30) / (max - min) * (n - 1),
// both in single precision; they agree only when min is 1.
#include <memory>
#include <string>

#include "ui/View.h"
#include "util/UICustomSliderDelegate.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class UICustomSlider : public ui::View {
public:
    static constexpr int kTrackTag = 15;

    explicit UICustomSlider(const gfx::Rect& frame = {});
    void didMake() override;

    // The look of controllerMark: "day", "night" or any other.
    void moveBtnImg();
    void show();
    // Places the thumb for n without telling the delegate.
    void moveOfNumber(int n);
    // Moves the thumb during a drag by the change of the touch's distance.
    void Move(float offset);

    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;

    std::shared_ptr<UICustomSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<UICustomSliderDelegate>& d) { delegate_ = d; }
    int number() const { return number_; }
    void setNumber(int n) { number_ = n; }
    int max() const { return max_; }
    void setMax(int m) { max_ = m; }
    int min() const { return min_; }
    void setMin(int m) { min_ = m; }
    bool isAllShowTip() const { return isAllShowTip_; }
    void setIsAllShowTip(bool on) { isAllShowTip_ = on; }
    const std::string& controllerMark() const { return controllerMark_; }
    void setControllerMark(std::string mark) { controllerMark_ = std::move(mark); }

    bool pinchZoom() const { return pinchZoom_; }
    gfx::Rect buttonframe() const { return buttonframe_; }
    const std::shared_ptr<ui::ImageView>& moveButton() const { return moveButton_; }
    const std::shared_ptr<ui::View>& bubble() const { return alertView_; }
    const std::shared_ptr<ui::Label>& numberLabel() const { return numberLabel_; }

private:
    // Puts the thumb at x and the bubble above it showing "number/max".
    void placeThumb(float x);

    std::weak_ptr<UICustomSliderDelegate> delegate_;
    float previousDistance_ = 0;
    float distance_ = 0;
    float move_ = 0;
    bool pinchZoom_ = false;
    std::shared_ptr<ui::ImageView> moveView_;
    std::shared_ptr<ui::ImageView> moveButton_;
    gfx::Rect buttonframe_;
    bool isAllShowTip_ = false;
    int number_ = 0;
    int max_ = 0;
    int min_ = 0;
    std::shared_ptr<ui::View> alertView_;
    std::shared_ptr<ui::Label> numberLabel_;
    std::string controllerMark_;
};
