#pragma once
// What the search screens share in their navigation bar: back on the left, home (back to the tab's
// root) on the right, and the bar shown at the top with its search background.
#include <functional>

namespace ui {
class NavigationController;
class NavigationItem;
}  // namespace ui

namespace bookstore {

void addSearchBarButtons(ui::NavigationItem& item, std::function<void()> back, std::function<void()> home);
// As a search screen is about to appear: the bar shown, under the status bar, with its background.
void showSearchNavigationBar(ui::NavigationController& nav);

}  // namespace bookstore
