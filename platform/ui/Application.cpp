/*
 * Holds the one application object and turns host events into delegate calls followed by
 * notifications. The life cycle moves through state_: launch makes it active, enterBackground and
 * enterForeground switch it, and terminate goes by way of the background. Requests such as remote
 * registration and the idle timer are stored, then passed to a handler if the host installed one.
 * openURL filters, records and may hand an address to the desktop, and reset returns the shared
 * object to its starting state for another run.
 */
#include "ui/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "foundation/NotificationCenter.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

// POSIX leaves it to the program to declare this; openURL passes it on so that the opener inherits
// the environment.
extern char** environ;

namespace ui {

namespace {

bool hasWebScheme(const std::string& url) {
    auto lower = [](std::string s) {
        for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string head = lower(url.substr(0, 8));
    bool scheme = head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
    if (!scheme) return false;
    // Spaces and control characters are refused. Read as unsigned, bytes from 0x80 up pass; as
    // signed values they would be negative and fail the first test.
    for (unsigned char c : url) {
        if (c < 0x21 || c == 0x7f) return false;
    }
    return url.size() > (head.rfind("https://", 0) == 0 ? 8u : 7u);
}

}  // namespace

Application& Application::shared() {
    return *sharedPointer();
}

std::shared_ptr<Application> Application::sharedPointer() {
    // Never destroyed, so code running at exit can still reach the application.
    static auto* app = new std::shared_ptr<Application>(std::make_shared<Application>());
    return *app;
}

void Application::post(const char* name) {
    fnd::NotificationCenter::defaultCenter().post(name);
}

bool Application::launch(const fnd::PlistValue& options) {
    // The local copy keeps the delegate alive through the whole sequence, even if one of its
    // callbacks replaces it or calls reset.
    auto delegate = delegate_;
    bool ok = delegate ? delegate->applicationDidFinishLaunchingWithOptions(*this, options) : true;
    post("UIApplicationDidFinishLaunchingNotification");
    // Becomes active whatever the delegate answered; its answer is only returned to the host.
    // During didFinishLaunching the state is still the earlier one.
    state_ = ApplicationState::Active;
    if (delegate) delegate->applicationDidBecomeActive(*this);
    post("UIApplicationDidBecomeActiveNotification");
    return ok;
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    auto delegate = delegate_;
    // Only an active application resigns first. The state is still Active in those callbacks and
    // changes to Background before the next pair.
    if (state_ == ApplicationState::Active) {
        if (delegate) delegate->applicationWillResignActive(*this);
        post("UIApplicationWillResignActiveNotification");
    }
    state_ = ApplicationState::Background;
    if (delegate) delegate->applicationDidEnterBackground(*this);
    post("UIApplicationDidEnterBackgroundNotification");
}

void Application::enterForeground() {
    // Does nothing unless in the background, so a repeated call does not announce activation
    // twice.
    if (state_ != ApplicationState::Background) return;
    auto delegate = delegate_;
    // Passes through Inactive, so a delegate that asks during willEnterForeground sees neither
    // Background nor Active.
    state_ = ApplicationState::Inactive;
    if (delegate) delegate->applicationWillEnterForeground(*this);
    post("UIApplicationWillEnterForegroundNotification");
    state_ = ApplicationState::Active;
    if (delegate) delegate->applicationDidBecomeActive(*this);
    post("UIApplicationDidBecomeActiveNotification");
}

void Application::terminate() {
    // On the phone an app that is quit passes through the background first, so whatever a screen
    // keeps on entering the background (a reading position) is kept on quitting too.
    enterBackground();
    auto delegate = delegate_;
    if (delegate) delegate->applicationWillTerminate(*this);
    post("UIApplicationWillTerminateNotification");
}

void Application::receiveMemoryWarning() {
    auto delegate = delegate_;
    if (delegate) delegate->applicationDidReceiveMemoryWarning(*this);
    for (auto& vc : ViewController::liveViewControllers()) vc->didReceiveMemoryWarning();
    post("UIApplicationDidReceiveMemoryWarningNotification");
}

void Application::receiveRemoteNotification(const fnd::PlistValue& userInfo) {
    if (auto delegate = delegate_) delegate->applicationDidReceiveRemoteNotification(*this, userInfo);
}

void Application::receiveLocalNotification(const fnd::PlistValue& notification) {
    if (auto delegate = delegate_) delegate->applicationDidReceiveLocalNotification(*this, notification);
}

void Application::registerDeviceToken(const std::string& token) {
    if (auto delegate = delegate_)
        delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::failToRegisterForRemoteNotifications(const std::string& error) {
    if (auto delegate = delegate_)
        delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::registerForRemoteNotificationTypes(RemoteNotificationType types) {
    // Stored before the handler runs, so enabledRemoteNotificationTypes is already right if the
    // handler answers at once. With no handler the request is only remembered.
    remoteTypes_ = types;
    if (remoteRegistration_) remoteRegistration_(types);
}

void Application::setStatusBarStyleAnimated(StatusBarStyle style, bool) {
    StatusBar::shared().setStyle(style);
}

void Application::setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation animation) {
    // An unchanged value stops here, so the windows are not told about a change that did not
    // happen.
    if (StatusBar::shared().isHidden() == hidden) return;
    StatusBar::shared().setHidden(hidden, animation);
    // Comes after setHidden, so the windows respond to the new state of the bar.
    Window::statusBarDidChange();
}

void Application::setIdleTimerDisabled(bool disabled) {
    // The handler hears changes only, so setting the same value repeatedly does not call it again.
    if (idleTimerDisabled_ == disabled) return;
    idleTimerDisabled_ = disabled;
    if (idleTimerHandler_) idleTimerHandler_(disabled);
}

bool Application::canOpenURL(const std::string& url) const {
    // Only answers the question; unlike openURL it records nothing.
    return hasWebScheme(url) && opensURLs_;
}

bool Application::openURL(const std::string& url) {
    if (!hasWebScheme(url)) return false;
    // Recorded before the settings are looked at, so openedURLs also lists addresses for which the
    // answer is false.
    openedURLs_.push_back(url);
    if (!opensURLs_) return false;
    if (!desktopOpener_) return true;
    std::string program = "xdg-open";
    // posix_spawnp wants an array of non-const pointers ended by null. The address is a single
    // argument, so characters special to a shell have no effect.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The child must be waited for or it stays a zombie. A separate thread does this so the caller
    // is not blocked, and it copies pid because this function returns first.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // True means the opener was started, not that it managed to show the page.
    return true;
}

std::shared_ptr<Window> Application::keyWindow() const {
    return Window::keyWindow();
}

void Application::reset() {
    delegate_.reset();
    state_ = ApplicationState::Inactive;
    badge_ = 0;
    // Written directly rather than through the setter, so the old handler is not called before it
    // is dropped below.
    idleTimerDisabled_ = false;
    networkActivity_ = false;
    ignoring_ = 0;
    desktopOpener_ = false;
    opensURLs_ = true;
    openedURLs_.clear();
    remoteTypes_ = RemoteNotificationType::None;
    remoteRegistration_ = nullptr;
    idleTimerHandler_ = nullptr;
    StatusBar::shared().reset();
    AlertView::closeAll();
    ActionSheet::closeAll();
}

}  // namespace ui
