#pragma once
// The two bar buttons the search screens share: back on the left, home (back to the tab's root) on
// the right.
#include <functional>

namespace ui {
class NavigationItem;
}

namespace bookstore {

void addSearchBarButtons(ui::NavigationItem& item, std::function<void()> back, std::function<void()> home);

}  // namespace bookstore
