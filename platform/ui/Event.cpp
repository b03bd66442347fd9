/*
 * Picks the touches of one view out of an event, in event order.
 */
#include "ui/Event.h"

#include "ui/View.h"

namespace ui {

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (auto& t : touches_) {
        if (t->view().get() == view) out.push_back(t);
    }
    return out;
}

}  // namespace ui
