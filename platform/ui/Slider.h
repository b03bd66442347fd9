#pragma once
// A horizontal slider. A touch must begin on the thumb (within 10 points of it, as on the phone);
// dragging then moves the value with the finger, sending valueChanged on every move when continuous,
// else once when the finger lifts. setValue keeps the value between the minimum and the maximum.
#include <memory>

#include "gfx/Image.h"
#include "ui/Control.h"

namespace ui {

class Slider : public Control {
public:
    explicit Slider(const gfx::Rect& frame = {});

    double value() const { return value_; }
    void setValue(double value) { setValueAnimated(value, false); }
    void setValueAnimated(double value, bool animated);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }

    void setMinimumTrackImageForState(std::shared_ptr<gfx::Image> image, ControlState state);
    void setMaximumTrackImageForState(std::shared_ptr<gfx::Image> image, ControlState state);
    void setThumbImageForState(std::shared_ptr<gfx::Image> image, ControlState state);
    std::shared_ptr<gfx::Image> minimumTrackImage() const { return minTrack_; }
    std::shared_ptr<gfx::Image> maximumTrackImage() const { return maxTrack_; }
    std::shared_ptr<gfx::Image> thumbImage() const { return thumb_; }

    gfx::Rect trackRectForBounds(const gfx::Rect& bounds) const;
    gfx::Rect thumbRectForBounds(const gfx::Rect& bounds, const gfx::Rect& track, double value) const;

    bool beginTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    bool continueTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    void endTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    gfx::Size thumbSize() const;
    double valueAt(double x) const;

    double value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    double grabOffset_ = 0;
    bool changedWhileTracking_ = false;
    std::shared_ptr<gfx::Image> minTrack_, maxTrack_, thumb_;
};

}  // namespace ui
