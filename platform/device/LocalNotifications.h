#pragma once
// Local notifications stand-in: each is scheduled on the run loop's clock for its fire date (wall
// seconds), can be listed and cancelled, and when due is handed to the delivery handler (the host
// passes it to the application delegate while the app runs, and the window host also shows it as a
// banner). A notification whose date has passed fires on the next pass.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PlistValue.h"
#include "foundation/Timer.h"

namespace dev {

struct LocalNotification {
    double fireDate = 0;  // seconds since 1970
    std::string alertBody;
    std::string alertAction;
    long long applicationIconBadgeNumber = 0;
    fnd::PlistValue userInfo;
    // The dictionary the application hands its delegate: "alertBody", "fireDate", "userInfo".
    fnd::PlistValue asDictionary() const;
};

class LocalNotifications {
public:
    using Handler = std::function<void(const LocalNotification&)>;

    static LocalNotifications& shared();

    void scheduleLocalNotification(const LocalNotification& n);
    // Delivers at once, as presenting a notification now does.
    void presentLocalNotificationNow(const LocalNotification& n);
    std::vector<LocalNotification> scheduledLocalNotifications() const;
    // Cancels those whose body and fire date match.
    void cancelLocalNotification(const LocalNotification& n);
    void cancelAllLocalNotifications();
    void setDeliveryHandler(Handler handler) { handler_ = std::move(handler); }

private:
    struct Entry {
        uint64_t id;
        LocalNotification n;
        std::shared_ptr<fnd::Timer> timer;
    };
    void fire(uint64_t id);
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    Handler handler_;
};

}  // namespace dev
