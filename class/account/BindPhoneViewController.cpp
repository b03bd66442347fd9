/*
 * Leads the user through phone binding as a chain of callbacks. submit asks for confirmation, the
 * alert's button requests the activation code, and serviceFinished puts the code and number into a
 * message composer shown over this screen. The composer's result then either starts the
 * application's poll and leaves, or returns the user here. The stored userid and e-mail address
 * are only read; nothing is written to the defaults here.
 */
#include "account/BindPhoneViewController.h"

#include "account/AccountViews.h"
#include "foundation/Defaults.h"
#include "frame/AppServices.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "util/Utils.h"

BindPhoneViewController::BindPhoneViewController() = default;

void BindPhoneViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("手机绑定");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    account::addBackButton(*this);
    view()->addSubview(account::makeCaption(
        {14.5, 15, 291, 60},
        "       手机绑定成功后，手机号可作为用户名来使用。\n       （请求发送后，请耐心等待审核！）", 14, 0));
    auto bind = account::makeWideButton({14.5, 85, 291, 44.5}, "手机一键绑定", "more_button",
                                        gfx::Color::whiteColor());
    bind->addTarget(sharedAs<BindPhoneViewController>(), &BindPhoneViewController::submit,
                    ui::ControlEvents::TouchUpInside);
    view()->addSubview(bind);
}

void BindPhoneViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("BindPhoneViewController");
}

// With userid "42" and code "7788" the text is "MYKHDZC42.7788", or "MYKHDBD42.7788" once an
// address is stored. The parentheses matter: + binds tighter than ?:, so without them the userid
// and code would be joined to the second prefix only.
std::string BindPhoneViewController::smsBody(const std::string& userid, const std::string& code) {
    const std::string email = fnd::Defaults::standard().stringForKey("email").value_or("");
    return (email.empty() ? "MYKHDZC" : "MYKHDBD") + userid + "." + code;
}

void BindPhoneViewController::submit() {
    ui::make<ui::AlertView>("手机绑定",
                            "       将通过发送短信来绑定，所产生的短信服务基本费用由通讯运营商收取。",
                            weakAs<ui::AlertViewDelegate>(), "取消", std::vector<std::string>{"确定"})
        ->show();
}

void BindPhoneViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    // Cancelling ends here, before any request is made.
    if (index != 1) return;
    // One service serves repeated attempts. It is created at the first confirmation, so
    // serviceFinished also tests the pointer.
    if (!_codeService) {
        _codeService = std::make_shared<GetActiveCodeService>();
        _codeService->setDelegate(weakAs<ServiceDelegate>());
    }
    _codeService->getActiveCodeFromFunc(fnd::Defaults::standard().stringForKey("userid").value_or(""),
                                        "BindPhoneViewController");
}

void BindPhoneViewController::serviceStarted(int) {
    showFireWheel();
}

void BindPhoneViewController::serviceFinished(int) {
    hideFireWheel();
    // Both values are needed, the number as the recipient and the code for the body, so either one
    // missing ends the attempt.
    if (!_codeService || !_codeService->mobile() || !_codeService->act_code())
        return alert1("短信激活码获取失败");
    // Tested before the composer is built: the device must be able to send texts and also be an
    // iPhone.
    if (!dev::SmsComposer::canSendText() || !Utils::isIPhone()) return alert1("不能发短信");
    auto composer = ui::make<dev::SmsComposer>();
    composer->setMessageComposeDelegate(weakAs<dev::SmsComposerDelegate>());
    // Body and recipient are filled in before the composer is presented, so the user only has to
    // send it.
    composer->setBody(
        smsBody(fnd::Defaults::standard().stringForKey("userid").value_or(""), *_codeService->act_code()));
    composer->setRecipients({*_codeService->mobile()});
    presentModalViewControllerAnimated(composer, true);
}

void BindPhoneViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

void BindPhoneViewController::messageComposeViewControllerDidFinishWithResult(
    dev::SmsComposer&, dev::MessageComposeResult result) {
    // Popping can release the navigation controller's reference to this screen, so a local one
    // keeps the object alive until the method returns.
    auto keep = sharedAs<BindPhoneViewController>();
    switch (result) {
        case dev::MessageComposeResult::Sent:
            // The poll belongs to the application and not to this screen, so it can go on after
            // the pop below. Sent says only that the text went out; the binding itself is
            // confirmed later by the server.
            if (auto delegate = app()) delegate->startReceiveBind();
            alert1("短信已发送");
            // The composer is dismissed before the pop, because this screen is the one presenting
            // it.
            dismissModalViewControllerAnimated(true);
            if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
            break;
        // After a failure or a cancel the screen stays, so the user can try again; a cancel was
        // the user's own choice and gets no message.
        case dev::MessageComposeResult::Failed:
            dismissModalViewControllerAnimated(true);
            alert1("短信发送失败");
            break;
        case dev::MessageComposeResult::Cancelled:
            dismissModalViewControllerAnimated(true);
            break;
    }
}
