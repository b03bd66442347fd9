#pragma once
// Gesture recognisers attached to a view see the touches of that view and of the views below it
// before the views do. When one recognises (a discrete one at its end, a continuous one at its
// beginning) and cancelsTouchesInView is on, the window sends touchesCancelledWithEvent to the view that had
// the touches and from then on gives them only to that recogniser; the other recognisers fail.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Object.h"
#include "foundation/PassKey.h"
#include "gfx/Geometry.h"
#include "ui/Event.h"

namespace ui {

class View;
class Window;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public fnd::Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }

    // The action is skipped once the target (held weakly) is gone.
    void addTarget(const std::shared_ptr<const void>& target, Action action);
    void addTarget(Action action);

    GestureRecognizerState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    // The centroid of the recogniser's touches in view's coordinates (nullptr: the window's). Once the
    // touches have lifted (a tap's action), where they were when they lifted.
    gfx::Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // Fed by the window.
    virtual void touchesBeganWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesMovedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesEndedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesCancelledWithEvent(const TouchSet& touches, const Event& event);
    // Back to Possible once all touches are gone.
    virtual void reset();

    // The view attaches its recognisers and detaches them.
    void setView(fnd::PassKey<View>, const std::shared_ptr<View>& view) { view_ = view; }
    bool hasRecognized() const {
        return state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed ||
               state_ == GestureRecognizerState::Ended;
    }
    // The window fails the recognisers that lost to another one.
    void fail(fnd::PassKey<Window>) { fail(); }

protected:
    void fail();
    // Moves to a state and sends the actions for Began, Changed, Ended and Cancelled.
    void setState(GestureRecognizerState state);
    const TouchSet& trackedTouches() const { return touches_; }
    void trackTouches(const TouchSet& touches);
    void forgetTouches(const TouchSet& touches);

private:
    struct TargetAction {
        bool hasTarget = false;
        std::weak_ptr<const void> target;
        Action action;
    };
    std::vector<TargetAction> targets_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    TouchSet touches_;
    gfx::Point liftLocation_;  // window coordinates
};

// Recognises numberOfTapsRequired taps of numberOfTouchesRequired fingers that stay within 10 points.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n; }

    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    size_t maxTouches_ = 0;
    gfx::Point start_;
};

// Recognises a drag once one finger has moved more than 10 points; continuous (Began, Changed, Ended).
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    // Movement since the gesture began, in view's coordinates.
    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second, from the last moves.
    gfx::Point velocityInView(const View* view) const;

    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point start_;  // window coordinates
    gfx::Point last_;   // window coordinates
    double lastTime_ = 0;
    gfx::Point velocity_;  // window points per second
};

}  // namespace ui
