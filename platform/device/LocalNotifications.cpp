/*
 * Keeps pending notifications in memory, each with a one-shot timer, and passes them to a single
 * handler when due. Scheduling gives each entry an id; the timer carries that id back to fire(),
 * which looks the entry up, removes it and delivers it.
 */
#include "device/LocalNotifications.h"

#include <algorithm>

#include "foundation/Clock.h"

namespace dev {

fnd::PlistValue LocalNotification::asDictionary() const {
    fnd::PlistValue d = fnd::PlistValue::dict();
    d.set("alertBody", alertBody);
    d.set("fireDate", fnd::PlistValue(fnd::PlistValue::Date{fireDate}));
    d.set("userInfo", userInfo);
    if (!alertAction.empty()) d.set("alertAction", alertAction);
    if (applicationIconBadgeNumber != 0) d.set("applicationIconBadgeNumber", applicationIconBadgeNumber);
    return d;
}

LocalNotifications& LocalNotifications::shared() {
    static auto* center = new LocalNotifications();
    return *center;
}

void LocalNotifications::scheduleLocalNotification(const LocalNotification& n) {
    uint64_t id = nextId_++;
    // A date already past gives a delay of zero: due at 100 with the clock at 130, -30 becomes 0.
    double delay = std::max(0.0, n.fireDate - fnd::Clock::current().wallNow());
    // The timer captures the id rather than a pointer, because entries move when the vector grows
    // or shrinks.
    auto timer = fnd::Timer::scheduled(delay, false, [this, id](fnd::Timer&) { fire(id); });
    entries_.push_back({id, n, std::move(timer)});
}

void LocalNotifications::presentLocalNotificationNow(const LocalNotification& n) {
    if (handler_) handler_(n);
}

std::vector<LocalNotification> LocalNotifications::scheduledLocalNotifications() const {
    std::vector<LocalNotification> out;
    for (auto& e : entries_) out.push_back(e.n);
    return out;
}

void LocalNotifications::cancelLocalNotification(const LocalNotification& n) {
    // Body and fire date alone decide a match, so duplicates sharing both are all cancelled.
    std::erase_if(entries_, [&](Entry& e) {
        bool match = e.n.alertBody == n.alertBody && e.n.fireDate == n.fireDate;
        if (match) e.timer->invalidate();
        return match;
    });
}

void LocalNotifications::cancelAllLocalNotifications() {
    for (auto& e : entries_) e.timer->invalidate();
    entries_.clear();
}

void LocalNotifications::fire(uint64_t id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.id == id; });
    if (it == entries_.end()) return;
    // Copied out and erased before the handler runs, so the handler may schedule or cancel without
    // disturbing the entry being delivered.
    LocalNotification n = it->n;
    entries_.erase(it);
    if (handler_) handler_(n);
}

}  // namespace dev
