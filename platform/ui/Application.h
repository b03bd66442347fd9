#pragma once
// The running application: its delegate, life-cycle state, icon badge, status bar, idle timer, the
// network-activity flag and opening URLs. The host drives the life cycle through launch,
// enterBackground, enterForeground, terminate and the notification entries; each calls the delegate,
// then posts the matching notification in the default notification centre. A memory warning also
// reaches every screen (didReceiveMemoryWarning) between the delegate and the notification.
//
// The application owns its delegate, as the phone's application main does for the whole run.
// openURL accepts http and https only; every accepted URL is recorded, and it is handed to the
// desktop's opener ("xdg-open", spawned without a shell) only when the host enabled that. Whether an
// accepted URL counts as opened (openURL's and canOpenURL's answer) is configured (setOpensURLs, from
// the device configuration's "opensURLs"); the URL is recorded either way.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PlistValue.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Responder.h"
#include "ui/StatusBar.h"

namespace ui {

class Window;

enum class ApplicationState { Active, Inactive, Background };

enum class RemoteNotificationType : unsigned { None = 0, Badge = 1, Sound = 2, Alert = 4 };
constexpr RemoteNotificationType operator|(RemoteNotificationType a, RemoteNotificationType b) {
    return RemoteNotificationType(unsigned(a) | unsigned(b));
}

class Application : public Responder {
public:
    static Application& shared();
    static std::shared_ptr<Application> sharedPointer();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }

    // Life cycle, called by the host.
    bool launch(const fnd::PlistValue& options = {});
    void enterBackground();
    void enterForeground();
    // Enters the background first when not there yet, then tells the delegate the app will end.
    void terminate();
    void receiveMemoryWarning();
    void receiveRemoteNotification(const fnd::PlistValue& userInfo);
    void receiveLocalNotification(const fnd::PlistValue& notification);
    void registerDeviceToken(const std::string& token);
    void failToRegisterForRemoteNotifications(const std::string& error);
    ApplicationState applicationState() const { return state_; }

    // Remote notifications: the request is handed to the handler the device layer installs, which
    // answers through registerDeviceToken.
    void registerForRemoteNotificationTypes(RemoteNotificationType types);
    void setRemoteRegistrationHandler(std::function<void(RemoteNotificationType)> handler) {
        remoteRegistration_ = std::move(handler);
    }
    RemoteNotificationType enabledRemoteNotificationTypes() const { return remoteTypes_; }

    long long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long long n) { badge_ = n; }
    StatusBarStyle statusBarStyle() const { return StatusBar::shared().style(); }
    void setStatusBarStyle(StatusBarStyle style) { setStatusBarStyleAnimated(style, false); }
    void setStatusBarStyleAnimated(StatusBarStyle style, bool animated);
    bool isStatusBarHidden() const { return StatusBar::shared().isHidden(); }
    void setStatusBarHidden(bool hidden) {
        setStatusBarHiddenWithAnimation(hidden, StatusBarAnimation::None);
    }
    void setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation animation);
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled);
    // Told when the idle-timer switch changes (the window host inhibits the screen saver).
    void setIdleTimerHandler(std::function<void(bool disabled)> fn) { idleTimerHandler_ = std::move(fn); }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setDesktopOpenerEnabled(bool enabled) { desktopOpener_ = enabled; }
    bool opensURLs() const { return opensURLs_; }
    void setOpensURLs(bool opens) { opensURLs_ = opens; }

    std::shared_ptr<Window> keyWindow() const;

    // Back to the state before launch: delegate dropped, open alerts and action sheets taken away
    // without telling their delegates (tests and the script runner).
    void reset();

private:
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    long long badge_ = 0;
    bool idleTimerDisabled_ = false;
    bool networkActivity_ = false;
    int ignoring_ = 0;
    bool desktopOpener_ = false;
    bool opensURLs_ = true;
    std::vector<std::string> openedURLs_;
    RemoteNotificationType remoteTypes_ = RemoteNotificationType::None;
    std::function<void(RemoteNotificationType)> remoteRegistration_;
    std::function<void(bool)> idleTimerHandler_;
};

}  // namespace ui
