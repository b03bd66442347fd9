#pragma once
// A badge number on any view, kept in a BadgeView subview tagged 1322 (the tag is reserved for it).
#include <memory>

class BadgeView;
namespace ui {
class View;
}

constexpr int kBadgeViewTag = 1322;

// The view's badge, made on first use at (host width - 50, 0, 50, 33).
std::shared_ptr<BadgeView> badgeView(ui::View& host);
// Sets the number; 0 hides the badge, any other number shows it.
void setBadgeNum(ui::View& host, long long number);
long long badgeNum(ui::View& host);
