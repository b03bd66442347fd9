/*
 * Turns touches into highlight changes, tracking hook calls and actions sent to registered
 * targets. Each touch handler follows the first touch of the set, updates the flags that state()
 * combines, and then sends its events through sendActionsForControlEvents. The tracking hooks run
 * before the actions of the same touch, and stop for that touch once one returns false. Handlers
 * hold a shared reference to the control, because an action may drop the last outside one.
 */
#include "ui/Control.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kTrackingSlop = 70;
}

Control::Control(const gfx::Rect& frame) : View(frame) {}

// A null target is recorded as having no target, so its action runs unconditionally. The raw
// pointer is kept only for removeTarget to compare, which works even after the target is gone.
void Control::addTarget(const std::shared_ptr<const void>& target, Action action, ControlEvents events) {
    targets_.push_back({target != nullptr, target, target.get(), std::move(action), events});
}

void Control::addTarget(Action action, ControlEvents events) {
    targets_.push_back({false, {}, nullptr, std::move(action), events});
}

// Clears event bits and drops an entry when none are left: one added for TouchDown | TouchUpInside
// (65) keeps 64 after TouchDown is removed. A null target matches every entry, including those
// without a target.
void Control::removeTarget(const void* target, ControlEvents events) {
    for (auto& t : targets_) {
        if (target == nullptr || t.key == target)
            t.events = ControlEvents(unsigned(t.events) & ~unsigned(events));
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](auto& t) { return t.events == ControlEvents::None; }),
                   targets_.end());
}

bool Control::hasActionsForControlEvents(ControlEvents events) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](auto& t) { return t.events & events; });
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    auto keep = sharedAs<Control>();
    // Iterating over a copy lets an action add or remove targets without upsetting the loop; such
    // changes count from the next send.
    auto targets = targets_;
    for (auto& t : targets) {
        if (!(t.events & events) || !t.action) continue;
        if (t.hasTarget) {
            // The lock also keeps the target alive until its action returns.
            auto target = t.target.lock();
            if (!target) continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) highlighted_ = false;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsLayout();
    setNeedsDisplay();
}

ControlState Control::state() const {
    unsigned s = 0;
    if (highlighted_) s |= unsigned(ControlState::Highlighted);
    if (!enabled_) s |= unsigned(ControlState::Disabled);
    if (selected_) s |= unsigned(ControlState::Selected);
    return ControlState(s);
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
}

bool Control::beginTrackingWithTouchWithEvent(const Touch&, const Event&) {
    return true;
}
bool Control::continueTrackingWithTouchWithEvent(const Touch&, const Event&) {
    return true;
}
void Control::endTrackingWithTouchWithEvent(const Touch&, const Event&) {}
void Control::cancelTrackingWithEvent(const Event&) {}

// The negative inset grows the bounds: a 100 by 44 control accepts x from -70 to 170 and y from
// -70 to 114.
bool Control::isNear(gfx::Point p) const {
    return bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(p);
}

void Control::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    if (!enabled_ || touches.empty()) {
        View::touchesBeganWithEvent(touches, event);
        return;
    }
    auto keep = sharedAs<Control>();
    auto& touch = *touches.front();
    tracking_ = beginTrackingWithTouchWithEvent(touch, event);
    touchInside_ = true;
    setHighlighted(true);
    ControlEvents events = ControlEvents::TouchDown;
    // Both bits go out in one send, so an action registered for both runs once.
    if (touch.tapCount() > 1) events = events | ControlEvents::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        View::touchesMovedWithEvent(touches, event);
        return;
    }
    if (touches.empty()) return;
    auto keep = sharedAs<Control>();
    auto& touch = *touches.front();
    bool inside = isNear(touch.locationInView(this));
    bool was = touchInside_;
    touchInside_ = inside;
    // setHighlighted asks for layout and display, so it is called only when the value changes, not
    // on each move.
    if (highlighted_ != inside) setHighlighted(inside);
    if (tracking_) tracking_ = continueTrackingWithTouchWithEvent(touch, event);
    if (was != inside)
        sendActionsForControlEvents(inside ? ControlEvents::TouchDragEnter : ControlEvents::TouchDragExit);
    sendActionsForControlEvents(inside ? ControlEvents::TouchDragInside : ControlEvents::TouchDragOutside);
}

void Control::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    if (!enabled_ || touches.empty()) {
        View::touchesEndedWithEvent(touches, event);
        return;
    }
    auto keep = sharedAs<Control>();
    auto& touch = *touches.front();
    bool inside = isNear(touch.locationInView(this));
    // Set before the hook and the actions so that they can read isTouchInside(), and cleared after
    // them.
    touchInside_ = inside;
    setHighlighted(false);
    if (tracking_) endTrackingWithTouchWithEvent(touch, event);
    tracking_ = false;
    sendActionsForControlEvents(inside ? ControlEvents::TouchUpInside : ControlEvents::TouchUpOutside);
    touchInside_ = false;
}

// All touch state is reset before TouchCancel is sent, so its actions see a control at rest.
void Control::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        View::touchesCancelledWithEvent(touches, event);
        return;
    }
    auto keep = sharedAs<Control>();
    setHighlighted(false);
    if (tracking_) cancelTrackingWithEvent(event);
    tracking_ = false;
    touchInside_ = false;
    sendActionsForControlEvents(ControlEvents::TouchCancel);
}

}  // namespace ui
