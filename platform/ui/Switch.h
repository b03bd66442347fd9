#pragma once
// An on/off switch, 79 x 27 points. A tap toggles it and sends valueChanged; setOn does not send.
#include "ui/Control.h"

namespace ui {

class Switch : public Control {
public:
    explicit Switch(const gfx::Rect& frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on) { setOnAnimated(on, false); }
    void setOnAnimated(bool on, bool animated);
    gfx::Color onTintColor() const { return onTint_; }
    void setOnTintColor(gfx::Color c);

    void endTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    void setFrame(const gfx::Rect& frame) override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    bool on_ = false;
    gfx::Color onTint_ = gfx::Color::rgba(0.0, 0.5, 0.92);
};

}  // namespace ui
