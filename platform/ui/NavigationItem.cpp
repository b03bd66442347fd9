/*
 * Stores one screen's bar contents; each setter here saves its value before calling changed(), so
 * a listener that rebuilds the bar reads the new state. Setting an equal value notifies as well.
 */
#include "ui/NavigationItem.h"

#include "ui/View.h"

namespace ui {

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
