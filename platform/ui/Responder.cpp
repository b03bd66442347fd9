/*
 * Hands touches along the nextResponder chain until a handler takes them or the chain ends, and
 * keeps the app's first responder in one shared slot that becoming and resigning update.
 */
#include "ui/Responder.h"

namespace ui {

namespace {
// Never deleted, so it can still be used while other statics are destroyed at exit. Being weak, it
// keeps no responder alive; once the holder is gone, lock() gives null.
std::weak_ptr<Responder>& firstResponder() {
    static auto* first = new std::weak_ptr<Responder>();
    return *first;
}
}  // namespace

void Responder::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesBeganWithEvent(touches, event);
}
void Responder::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesMovedWithEvent(touches, event);
}
void Responder::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesEndedWithEvent(touches, event);
}
void Responder::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) next->touchesCancelledWithEvent(touches, event);
}

bool Responder::becomeFirstResponder() {
    auto current = firstResponder().lock();
    if (current.get() == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // Asked only after this one has agreed to take over, so a refusal on either side leaves the
    // slot as it was.
    if (current && !current->resignFirstResponder()) return false;
    firstResponder() = sharedAs<Responder>();
    return true;
}

bool Responder::resignFirstResponder() {
    if (!canResignFirstResponder()) return false;
    if (firstResponder().lock().get() == this) firstResponder().reset();
    return true;
}

bool Responder::isFirstResponder() const {
    return firstResponder().lock().get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() {
    return firstResponder().lock();
}

void Responder::resignCurrentFirstResponder() {
    if (auto current = firstResponder().lock()) current->resignFirstResponder();
    firstResponder().reset();
}

}  // namespace ui
