/*
 * Keeps a view's badge number inside the view itself, as a tagged subview that is looked up on
 * each call, so there is no separate record to keep in step.
 */
#include "util/BadgeView.h"
#include "util/UIView+addbadge.h"

std::shared_ptr<BadgeView> badgeView(ui::View& host) {
    // A subview with the tag but of another type is passed over.
    for (const auto& v : host.subviews())
        if (v->tag() == kBadgeViewTag)
            if (auto badge = std::dynamic_pointer_cast<BadgeView>(v)) return badge;
    auto badge = ui::make<BadgeView>(gfx::Rect(host.frame().width() - 50, 0, 50, 33));
    badge->setTag(kBadgeViewTag);
    host.addSubview(badge);
    return badge;
}

void setBadgeNum(ui::View& host, long long number) {
    auto badge = badgeView(host);
    badge->setBadge(number);
    badge->setHidden(number == 0);
}

// Reading also creates the badge when the host has none.
long long badgeNum(ui::View& host) {
    return badgeView(host)->badgeValue();
}
