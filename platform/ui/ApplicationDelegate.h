#pragma once
// What the app's delegate hears from the application. Launch options and notifications are property
// list dictionaries: a launch caused by a remote notification carries it under
// "UIApplicationLaunchOptionsRemoteNotificationKey"; a local notification is a dictionary with
// "alertBody", "fireDate" and "userInfo".
#include <string>

#include "foundation/PlistValue.h"

namespace ui {

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::PlistValue&) {
        return true;
    }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual void applicationDidReceiveRemoteNotification(Application&, const fnd::PlistValue&) {}
    virtual void applicationDidReceiveLocalNotification(Application&, const fnd::PlistValue&) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                             const std::string&) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                             const std::string&) {}
};

}  // namespace ui
