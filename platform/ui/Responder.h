#pragma once
// The base of everything that handles touches: views, view controllers, the window and the
// application. A handler that is not overridden passes the touches on to nextResponder().
//
// First responder: the app has one key window, so there is one first responder for the whole app,
// kept here. becomeFirstResponder asks the current one to resign first.
#include <memory>

#include "foundation/Object.h"
#include "ui/Event.h"
#include "ui/Touch.h"

namespace ui {

class Responder : public fnd::Object {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBeganWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesMovedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesEndedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesCancelledWithEvent(const TouchSet& touches, const Event& event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    static std::shared_ptr<Responder> currentFirstResponder();
    // Asks the current first responder to resign and, when it will not, lets it go all the same: for a
    // host that ends one run and starts the next with nothing taking keys.
    static void resignCurrentFirstResponder();
};

}  // namespace ui
