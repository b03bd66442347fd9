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

    virtual bool applicationDidFinishLaunchingWithOptions(Application& app, const fnd::PlistValue& options) {
        (void)app, (void)options;
        return true;
    }
    virtual void applicationWillResignActive(Application& app) { (void)app; }
    virtual void applicationDidEnterBackground(Application& app) { (void)app; }
    virtual void applicationWillEnterForeground(Application& app) { (void)app; }
    virtual void applicationDidBecomeActive(Application& app) { (void)app; }
    virtual void applicationWillTerminate(Application& app) { (void)app; }
    virtual void applicationDidReceiveMemoryWarning(Application& app) { (void)app; }
    virtual void applicationDidReceiveRemoteNotification(Application& app, const fnd::PlistValue& userInfo) {
        (void)app, (void)userInfo;
    }
    virtual void applicationDidReceiveLocalNotification(Application& app,
                                                        const fnd::PlistValue& notification) {
        (void)app, (void)notification;
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& app,
                                                                             const std::string& token) {
        (void)app, (void)token;
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& app,
                                                                             const std::string& error) {
        (void)app, (void)error;
    }
};

}  // namespace ui
