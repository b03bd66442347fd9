#pragma once
// A touch event: every touch on the screen at the moment of the event, so a handler can tell one
// finger from two.
#include <memory>

#include "ui/Touch.h"

namespace ui {

class View;

class Event {
public:
    Event() = default;
    Event(TouchSet touches, double timestamp) : touches_(std::move(touches)), timestamp_(timestamp) {}

    const TouchSet& allTouches() const { return touches_; }
    // The touches that began in view.
    TouchSet touchesForView(const View* view) const;
    double timestamp() const { return timestamp_; }

private:
    TouchSet touches_;
    double timestamp_ = 0;
};

}  // namespace ui
