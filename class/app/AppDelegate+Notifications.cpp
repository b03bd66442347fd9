// The application delegate's notifications: push token, pushes, local notifications and the two
// SMS-reply polls.
#include <algorithm>
#include <cstdlib>

#include "account/ReceivePhoneBindService.h"
#include "account/ReceivePwdBackMsgService.h"
#include "app/AppDelegate.h"
#include "device/LocalNotifications.h"
#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

namespace {

// A zero-based index into the tab order that creatMain builds, where the third root is
// MarkViewController; the two have to change together.
constexpr unsigned kShelfTab = 2;

fnd::Defaults& settings() {
    return fnd::Defaults::standard();
}

// The result points into userInfo and is valid only as long as that value is; it is null when
// "aps" or "badge" is missing.
const fnd::PlistValue* badgeOf(const fnd::PlistValue& userInfo) {
    const fnd::PlistValue* aps = userInfo.find("aps");
    return aps ? aps->find("badge") : nullptr;
}

// A badge may arrive as a number or as text: 7 and "7" both give 7. Text without leading digits,
// another type or a null pointer gives 0.
long long integerOf(const fnd::PlistValue* value) {
    if (!value) return 0;
    if (value->integer()) return *value->integer();
    if (value->string()) return std::atoll(value->string()->c_str());
    return 0;
}

// Presence alone counts here, so an empty string passes.
bool hasText(const std::optional<std::string>& value) {
    return value.has_value();
}

}  // namespace

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                              const std::string& token) {
    // An empty token leaves the one stored earlier untouched.
    if (token.empty()) return;
    std::string digits = token;
    // The token may come in its printed form: "<12ab 34cd>" loses the brackets here and the blank
    // below and is stored as "12ab34cd". A token without brackets passes both tests unchanged.
    if (const auto open = digits.find('<'); open != std::string::npos) digits = digits.substr(open + 1);
    if (const auto close = digits.find('>'); close != std::string::npos) digits.resize(close);
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    settings().setString("token", digits);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                              const std::string& error) {
    fnd::Log::error("=====Error: %s", error.c_str());
}

// A push without a usable badge counts as 0, which also clears the number on the icon.
long long AppDelegate::takeUpdateCount(ui::Application& app, const fnd::PlistValue& userInfo) {
    const fnd::PlistValue* badge = badgeOf(userInfo);
    const long long number = integerOf(badge);
    app.setApplicationIconBadgeNumber(number);
    chose_ = 2;
    return number;
}

// The badge is stored in the type it came in, number or text. Without a usable one the key is
// removed, so that the count of an earlier push does not linger.
void AppDelegate::storeUpdateCount(const fnd::PlistValue& userInfo) {
    const fnd::PlistValue* badge = badgeOf(userInfo);
    if (badge && badge->integer())
        settings().setInteger("updater_number", *badge->integer());
    else if (badge && badge->string())
        settings().setString("updater_number", *badge->string());
    else
        settings().removeObjectForKey("updater_number");
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application& app,
                                                          const fnd::PlistValue& userInfo) {
    const long long number = takeUpdateCount(app, userInfo);
    // Until creatMain has run there is no tab bar to switch, and the push then changes only the
    // icon and the stored count.
    if (auto shell = mySingle_ ? mySingle_->rootTabBarController() : nullptr) {
        shell->setSelectedIndex(kShelfTab);
        shell->setBadgeNumberWithIndex(number, kShelfTab);
    }
    storeUpdateCount(userInfo);
}

void AppDelegate::push(const std::string& text) {
    dev::LocalNotification note;
    note.fireDate = fnd::Clock::current().wallNow() + 5.0;
    note.alertBody = text;
    // This pair is the mark by which applicationDidReceiveLocalNotification recognises a
    // notification made here.
    note.userInfo = fnd::PlistValue::Dict{{"key", "name"}};
    dev::LocalNotifications::shared().scheduleLocalNotification(note);
}

void AppDelegate::applicationDidReceiveLocalNotification(ui::Application& app,
                                                         const fnd::PlistValue& notification) {
    std::string body;
    if (const auto* value = notification.find("alertBody"); value && value->string()) body = *value->string();
    ui::make<ui::AlertView>("提示", body, std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
    app.setApplicationIconBadgeNumber(app.applicationIconBadgeNumber() - 1);

    auto& notifications = dev::LocalNotifications::shared();
    // At most one marked notification is cancelled for each arrival; the loop ends with the first
    // match, and others stay scheduled.
    for (const auto& scheduled : notifications.scheduledLocalNotifications()) {
        const fnd::PlistValue* key = scheduled.userInfo.find("key");
        if (key && key->string() && *key->string() == "name") {
            notifications.cancelLocalNotification(scheduled);
            break;
        }
    }
}

void AppDelegate::startReceivePwd() {
    // The number of requests sent doubles as the busy mark: above 0 a poll is under way, and the
    // end of a poll sets it back to 0.
    if (_receviePwdMsgCount != 0) return;
    fnd::RunLoop::main().after(5.0, sharedAs<AppDelegate>(), [this] { recevie(); });
}

void AppDelegate::recevie() {
    // One service object is made at the first request and reused by the later ones;
    // pwdPollFinished reads its answer from it.
    if (!_reveiveService) {
        _reveiveService = std::make_shared<ReceivePwdBackMsgService>();
        _reveiveService->setDelegate(weakAs<ServiceDelegate>());
    }
    _reveiveService->receivePwdBackMsgFromFunc("AppDelegate");
    ++_receviePwdMsgCount;
}

void AppDelegate::pwdPollFinished() {
    if (!_reveiveService || !hasText(_reveiveService->send_action()) ||
        !hasText(_reveiveService->send_content())) {
        _receviePwdMsgCount = 0;
        return;
    }
    if (*_reveiveService->send_action() == "30") {
        // With "30" the poll goes on. After the first three such replies the count is 1, 2 and 3,
        // and another request follows 10 seconds later; after the fourth it is 4, and the poll
        // ends without telling the user.
        if (_receviePwdMsgCount > 3) {
            _receviePwdMsgCount = 0;
        } else {
            fnd::RunLoop::main().after(10.0, sharedAs<AppDelegate>(), [this] { recevie(); });
        }
        return;
    }
    // An action other than "30" is final: the count is cleared for the next poll and the reply's
    // text is shown as a local notification.
    _receviePwdMsgCount = 0;
    push(*_reveiveService->send_content());
}

void AppDelegate::pwdPollFailed() {
    // Failures share the count with the "30" replies, so a poll sends at most four requests in
    // whatever mix they end.
    if (_receviePwdMsgCount > 3) {
        _receviePwdMsgCount = 0;
        return;
    }
    fnd::RunLoop::main().after(5.0, sharedAs<AppDelegate>(), [this] { recevie(); });
}

void AppDelegate::startReceiveBind() {
    if (_receviePhoneCount != 0) return;
    fnd::RunLoop::main().after(10.0, sharedAs<AppDelegate>(), [this] { recevie2(); });
    // The state is kept in the settings, so it outlasts the run; a launch that finds "doing" there
    // turns it into "faild".
    settings().setString("receiveState", "doing");
}

void AppDelegate::recevie2() {
    if (!_receivePhoneService) {
        _receivePhoneService = std::make_shared<ReceivePhoneBindService>();
        _receivePhoneService->setDelegate(weakAs<ServiceDelegate>());
    }
    const std::string userid = settings().stringForKey("userid").value_or("");
    const std::string email = settings().stringForKey("email").value_or("");
    // An account without a stored e-mail address asks as "register", one with an address as
    // "bind".
    _receivePhoneService->receivePhoneBindMsgAndTypeFromFunc(userid, email.empty() ? "register" : "bind",
                                                             "AppDelegate");
    ++_receviePhoneCount;
}

void AppDelegate::bindPollFinished() {
    if (!_receivePhoneService || !hasText(_receivePhoneService->send_action()) ||
        !hasText(_receivePhoneService->send_content())) {
        _receviePhoneCount = 0;
        settings().setString("receiveState", "faild");
        return;
    }
    const std::string action = *_receivePhoneService->send_action();
    if (action == "30") {
        // As in the password poll the fourth "30" ends it, but the waits are 30 seconds and giving
        // up is recorded in the settings.
        if (_receviePhoneCount > 3) {
            _receviePhoneCount = 0;
            settings().setString("receiveState", "faild");
        } else {
            fnd::RunLoop::main().after(30.0, sharedAs<AppDelegate>(), [this] { recevie2(); });
        }
        return;
    }
    // A final answer removes the state key altogether, so neither "doing" nor "faild" remains. The
    // text is shown whatever the action, but the number is stored only for "10".
    _receviePhoneCount = 0;
    push(*_receivePhoneService->send_content());
    settings().removeObjectForKey("receiveState");
    if (action == "10" && _receivePhoneService->mobile())
        settings().setString("mobile", *_receivePhoneService->mobile());
}

void AppDelegate::bindPollFailed() {
    // Failures are borne less long than "30" replies: the first request failing (count 1) brings a
    // second, and that one failing (count 2) ends the poll. A failure right after one "30" reply
    // therefore ends it too.
    if (_receviePhoneCount > 1) {
        // Given up: the profile screen restarts a poll marked so.
        _receviePhoneCount = 0;
        settings().setString("receiveState", "faild");
        return;
    }
    fnd::RunLoop::main().after(30.0, sharedAs<AppDelegate>(), [this] { recevie2(); });
}
