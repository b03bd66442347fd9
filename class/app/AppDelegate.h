#pragma once
// The application's delegate: the launch sequence (crash handlers, host-list refresh and the crash
// record a fatal signal left at the last run, download queue, window and splash, guest join, store
// set-up and migration, reader defaults), the splash fade, the one-time five-page guide and the main
// screen with its four tab stacks. It also keeps what every screen reaches through it: the window, the
// running package downloads, the shelf hint and a counter.
//
// The start-up continuation (fade, guide, main screen) runs once per run, whatever join answers
// arrive later.
//
// The notification side: the push token is stored under "token", a push puts the followed-books update
// count on the shelf tab, and two polls ask the account server whether the SMS the user sent to bind a
// phone or to recover a password has been answered; the answer reaches the user as a local
// notification 5 s later. The polls live here so that they outlive the screens that start them.
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/Object.h"
#include "frame/AppServices.h"
#include "service/ServiceDelegate.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Window.h"
#include "util/YKCoverFlow.h"

namespace ui {
class ImageView;
}

class BCTabBarController;
class GetUrlService;
class JoinService;
class ReceivePhoneBindService;
class ReceivePwdBackMsgService;
class SingletonState;

class AppDelegate : public fnd::Object,
                    public AppServices,
                    public ui::ApplicationDelegate,
                    public ServiceDelegate,
                    public YKCoverFlowDataSource,
                    public YKCoverFlowDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate.
    static std::shared_ptr<AppDelegate> currentAppdelegate();

    // AppServices
    const std::shared_ptr<ui::Window>& window() const override { return _window; }
    std::vector<std::shared_ptr<fnd::Object>>& queue() override { return queue_; }
    const std::shared_ptr<BCTabBarController>& tabbarController() const override { return tabbarController_; }
    long long chose() const override { return chose_; }
    void setChose(long long c) override { chose_ = c; }
    void queuePackageDownload(const std::string& bookId, const std::string& bagId) override;

    void setWindow(std::shared_ptr<ui::Window> window) { _window = std::move(window); }
    void setQueue(std::vector<std::shared_ptr<fnd::Object>> queue) { queue_ = std::move(queue); }
    void setTabbarController(std::shared_ptr<BCTabBarController> c) { tabbarController_ = std::move(c); }
    long long nav1count() const { return nav1count_; }
    void setNav1count(long long n) { nav1count_ = n; }

    const std::shared_ptr<ui::ImageView>& defaultImage() const { return defaultImage_; }
    const std::shared_ptr<YKCoverFlow>& cfBanner() const { return cfBanner_; }

    // ui::ApplicationDelegate
    bool applicationDidFinishLaunchingWithOptions(ui::Application& app,
                                                  const fnd::PlistValue& options) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                                     const std::string& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application& app,
                                                                     const std::string& error) override;
    void applicationDidReceiveRemoteNotification(ui::Application& app,
                                                 const fnd::PlistValue& userInfo) override;
    void applicationDidReceiveLocalNotification(ui::Application& app,
                                                const fnd::PlistValue& notification) override;

    // Shows the text to the user as a local notification 5 s from now.
    void push(const std::string& text);
    // Starts polling for the answer to the password-recovery SMS, unless a run is under way.
    void startReceivePwd() override;
    // Starts polling for the answer to the phone-binding SMS, unless a run is under way.
    void startReceiveBind() override;
    // Polls made in the current run of each; 0: idle.
    long long receviePwdMsgCount() const { return _receviePwdMsgCount; }
    long long receviePhoneCount() const { return _receviePhoneCount; }

    // ServiceDelegate (the guest join; handles 11 and 12 are the polls)
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    // The guide's pages.
    std::optional<int> numberOfItemsInCoverFlow(YKCoverFlow&) override { return 5; }
    std::optional<int> timeIntervalOfBanner(YKCoverFlow&) override { return 10; }
    std::optional<gfx::Point> originOfPageControlInBanner(YKCoverFlow&) override {
        return gfx::Point{132, 700};
    }
    std::shared_ptr<ui::View> coverFlowViewForItemAtIndex(YKCoverFlow&, int index) override;
    void coverFlowDidSelectItemAtIndex(YKCoverFlow&, int index) override;

    // Registers for remote notifications again.
    void confirmationWasHidden();

    std::string className() const override { return "AppDelegate"; }

    // Installs in the screen registry what each request of one screen for another opens.
    static void installScreenHandoffs();

    // Where the program keeps what the text system measured, from one run to the next (a cache).
    static std::filesystem::path keptMeasuresFile();
    // Removes the temporary files that the app's atomic writes (settings, host list, device token, text
    // measures, cached images) left when an earlier run was killed in the middle of one, and the empty
    // reply-cache folders that earlier versions made.
    static void removeAbandonedWrites();

private:
    void fadeSplash();
    void leadOrNot();
    void lead();
    void creatMain();
    void continueStartUp();
    void sendJoin();
    void setUpStore();
    void setReaderDefaults();
    // The icon badge and `chose` of a push; answers the badge number.
    long long takeUpdateCount(ui::Application& app, const fnd::PlistValue& userInfo);
    // Keeps a push's badge value under "updater_number", as the push carries it.
    void storeUpdateCount(const fnd::PlistValue& userInfo);
    void recevie();
    void recevie2();
    void pwdPollFinished();
    void pwdPollFailed();
    void bindPollFinished();
    void bindPollFailed();

    SingletonState* mySingle_ = nullptr;
    std::shared_ptr<BCTabBarController> tabbarController_;
    std::vector<std::shared_ptr<fnd::Object>> queue_;
    long long nav1count_ = 0;
    long long chose_ = 0;
    std::shared_ptr<ui::ImageView> defaultImage_;
    std::shared_ptr<YKCoverFlow> cfBanner_;
    std::shared_ptr<ui::Window> _window;
    std::shared_ptr<GetUrlService> getUrl_;
    std::shared_ptr<JoinService> join_;
    bool continued_ = false;
    std::shared_ptr<ReceivePwdBackMsgService> _reveiveService;
    long long _receviePwdMsgCount = 0;
    std::shared_ptr<ReceivePhoneBindService> _receivePhoneService;
    long long _receviePhoneCount = 0;
};
