#pragma once
// A view that sends actions to targets when the user works it. Touch tracking follows the phone: the
// control highlights on touch-down, a touch counts as inside while it stays within 70 points of the
// bounds, and lifting the finger sends touch-up-inside or touch-up-outside. A disabled control passes
// its touches on to the next responder. Actions run in the order they were added.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "ui/View.h"

namespace ui {

enum class ControlEvents : unsigned {
    None = 0,
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchDragEnter = 1 << 4,
    TouchDragExit = 1 << 5,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0x0FFF,
    AllEditingEvents = 0x000F0000,
    AllEvents = 0xFFFFFFFF,
};
constexpr ControlEvents operator|(ControlEvents a, ControlEvents b) {
    return ControlEvents(unsigned(a) | unsigned(b));
}
constexpr bool operator&(ControlEvents a, ControlEvents b) {
    return (unsigned(a) & unsigned(b)) != 0;
}

enum class ControlState : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
constexpr ControlState operator|(ControlState a, ControlState b) {
    return ControlState(unsigned(a) | unsigned(b));
}
constexpr bool operator&(ControlState a, ControlState b) {
    return (unsigned(a) & unsigned(b)) != 0;
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const gfx::Rect& frame = {});

    // The action is skipped once the target (held weakly) is gone.
    void addTarget(const std::shared_ptr<const void>& target, Action action, ControlEvents events);
    // An action with no target: it runs as long as the control lives.
    void addTarget(Action action, ControlEvents events);
    // A member function of a target held weakly, as the framework's target-action pair:
    // addTarget(self, &Screen::backAction, events). It takes nothing or the sending control.
    template <class T, class R>
    void addTarget(const std::shared_ptr<T>& target, R (T::*method)(), ControlEvents events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            target,
            [weak, method](Control&) {
                if (auto t = weak.lock()) ((*t).*method)();
            },
            events);
    }
    template <class T, class R, class Sender>
    void addTarget(const std::shared_ptr<T>& target, R (T::*method)(Sender&), ControlEvents events) {
        static_assert(std::is_base_of_v<Control, Sender>, "the sender is a control");
        std::weak_ptr<T> weak = target;
        addTarget(
            target,
            [weak, method](Control& sender) {
                auto* typed = dynamic_cast<Sender*>(&sender);
                if (auto t = weak.lock(); t && typed) ((*t).*method)(*typed);
            },
            events);
    }
    // Removes the target's actions for any of events.
    void removeTarget(const void* target, ControlEvents events = ControlEvents::AllEvents);
    void removeAllTargets() { targets_.clear(); }
    bool hasActionsForControlEvents(ControlEvents events) const;
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // Tracking hooks for subclasses (sliders and switches); return false to stop tracking.
    virtual bool beginTrackingWithTouchWithEvent(const Touch& touch, const Event& event);
    virtual bool continueTrackingWithTouchWithEvent(const Touch& touch, const Event& event);
    virtual void endTrackingWithTouchWithEvent(const Touch& touch, const Event& event);
    virtual void cancelTrackingWithEvent(const Event& event);

    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;

private:
    struct TargetAction {
        bool hasTarget = false;
        std::weak_ptr<const void> target;
        const void* key = nullptr;
        Action action;
        ControlEvents events;
    };
    bool isNear(gfx::Point p) const;

    std::vector<TargetAction> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
