/*
 * Offers two ways to recover a password: a text message carrying the device identifier, or a mail
 * to the address typed in. Both buttons land in btnAction, which tells them apart by tag. The text
 * path continues through the alert's confirmation and the system composer to the composer's result
 * callback. The mail path runs through PwdBackByEmailService and ends in the service callbacks,
 * the finished one reading the service's message. While the keyboard is up on a short screen the
 * view's bounds are shifted, and Return puts them back.
 */
#include "account/PwdBackViewController.h"

#include "account/AccountViews.h"
#include "foundation/NotificationCenter.h"
#include "frame/AppServices.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "util/Utils.h"

namespace {

// btnAction tests for kSmsTag alone, so a sender with another tag takes the e-mail path.
constexpr int kSmsTag = 1, kEmailTag = 2;

}  // namespace

PwdBackViewController::PwdBackViewController() = default;

PwdBackViewController::~PwdBackViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void PwdBackViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("找回密码");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    account::addBackButton(*this);
    auto root = view();
    root->addSubview(
        account::makeCaption({14.5, 15, 291, 60},
                             "       方法一：使用绑定手机，一键发送短信请求，系统回复密码信息。\n       "
                             "（请求发送后，请耐心等待审核！）",
                             14, 0));
    auto sms = account::makeWideButton({14.5, 90, 291, 44.5}, "手机一键找回", "more_button",
                                       gfx::Color::whiteColor());
    sms->setTag(kSmsTag);
    sms->addTarget(sharedAs<PwdBackViewController>(), &PwdBackViewController::btnAction,
                   ui::ControlEvents::TouchUpInside);
    root->addSubview(sms);
    root->addSubview(account::makeCaption(
        {14.5, 145, 291, 40}, "       方法二：输入已绑定邮箱，系统通过邮件将新密码发送给您。", 14, 0));
    // Added before the field, which has the same top and height, so that the field is drawn over
    // it.
    root->addSubview(account::makeImage({14.5, 195, 291, 36}, "lineBg1.png"));
    _emailField = account::makeField({20, 195, 284, 36}, "输入邮箱", ui::ReturnKeyType::Done, false,
                                     weakAs<ui::TextFieldDelegate>(), ui::KeyboardType::EmailAddress);
    root->addSubview(_emailField);
    auto mail = account::makeWideButton({14.5, 245, 291, 44.5}, "邮箱一键找回", "more_button",
                                        gfx::Color::whiteColor());
    mail->setTag(kEmailTag);
    mail->addTarget(sharedAs<PwdBackViewController>(), &PwdBackViewController::btnAction,
                    ui::ControlEvents::TouchUpInside);
    root->addSubview(mail);

    // The handler captures a weak pointer: a strong one stored in the centre would keep this
    // screen alive, and the destructor that unregisters it would never run.
    std::weak_ptr<PwdBackViewController> weak = sharedAs<PwdBackViewController>();
    fnd::NotificationCenter::defaultCenter().addObserver(sharedAs<PwdBackViewController>(),
                                                         "UIKeyboardWillShowNotification",
                                                         [weak](const fnd::Notification& note) {
                                                             if (auto self = weak.lock())
                                                                 self->keyboardWillShow(note);
                                                         });
}

void PwdBackViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("PwdBackViewController");
}

std::string PwdBackViewController::smsBody() {
    std::string imei = ServiceBase::deviceIdentifier();
    // Spaces turn into underscores so the body stays one unbroken word: "12 34" gives "MYM12_34".
    for (char& c : imei)
        if (c == ' ') c = '_';
    return "MYM" + imei;
}

void PwdBackViewController::btnAction(ui::Button& sender) {
    if (sender.tag() == kSmsTag) {
        // Nothing is sent yet; the composer opens once alertViewClickedButtonAtIndex gets the
        // confirming button.
        ui::make<ui::AlertView>("找回密码", "将发送一条短信来找回密码，短信费用由通讯运营商收取。",
                                weakAs<ui::AlertViewDelegate>(), "取消", std::vector<std::string>{"确定"})
            ->show();
        return;
    }
    const std::string email = _emailField->text();
    if (email.empty()) return alert1("请输入邮箱地址");
    if (!Utils::matchEmail(email)) return alert1("邮箱格式错误，请重新输入");
    // Created at the first valid address and reused later. It is a member because serviceFinished
    // reads the message from it after this call has returned.
    if (!_backServie) {
        _backServie = std::make_shared<PwdBackByEmailService>();
        _backServie->setDelegate(weakAs<ServiceDelegate>());
    }
    _backServie->pwdBackByEmailFromFunc(email, "PwdBackViewController");
}

void PwdBackViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    // Index 0 is the cancel button "取消"; 1 is "确定".
    if (index != 1) return;
    if (!dev::SmsComposer::canSendText() || !Utils::isIPhone()) return alert1("不能发短信");
    auto composer = ui::make<dev::SmsComposer>();
    composer->setMessageComposeDelegate(weakAs<dev::SmsComposerDelegate>());
    composer->setBody(smsBody());
    composer->setRecipients({OperatorConfig::current().recoveryNumber});
    presentModalViewControllerAnimated(composer, true);
}

void PwdBackViewController::messageComposeViewControllerDidFinishWithResult(
    dev::SmsComposer&, dev::MessageComposeResult result) {
    // The pop below can drop the navigation stack's reference to this controller, so this one
    // keeps it alive until the method returns.
    auto keep = sharedAs<PwdBackViewController>();
    switch (result) {
        case dev::MessageComposeResult::Sent:
            // Only a sent message starts the wait for the password and leaves the screen; after a
            // failure or a cancel the user stays here and can try either way again.
            if (auto delegate = app()) delegate->startReceivePwd();
            alert1("短信已发送");
            dismissModalViewControllerAnimated(true);
            if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
            break;
        case dev::MessageComposeResult::Failed:
            alert1("短信发送失败");
            dismissModalViewControllerAnimated(true);
            break;
        case dev::MessageComposeResult::Cancelled:
            dismissModalViewControllerAnimated(true);
            break;
    }
}

void PwdBackViewController::keyboardWillShow(const fnd::Notification& notification) {
    // The load check also guards _emailField, which is not created before viewDidLoad.
    if (tall() || !isViewLoaded()) return;
    auto end = ui::KeyboardPanel::rectFromText(notification.info("UIKeyboardFrameEndUserInfoKey"));
    if (!end) return;
    // The navigation stack lays the view out under its bar, so the content moves inside it: the view's
    // top goes to 416 − the field's bottom − the keyboard's height − 2 (−33 with a 216-point keyboard).
    const gfx::Rect field = _emailField->frame();
    const double top = 416 - field.y() - field.height() - end->height() - 2;
    const gfx::Rect bounds = view()->bounds();
    // Raising the bounds origin moves the content up, hence the minus sign. With top at −33 the
    // origin is 33, and the field's bottom goes from 231 to 198, 2 points above a keyboard edge at
    // 416 − 216 = 200. The shift is set outright, not added, so a repeated notification does not
    // accumulate.
    view()->setBounds({0, -top, bounds.width(), bounds.height()});
}

bool PwdBackViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    const gfx::Rect bounds = view()->bounds();
    // Undoes the shift from keyboardWillShow; where none was made the origin is already 0.
    view()->setBounds({0, 0, bounds.width(), bounds.height()});
    return true;
}

void PwdBackViewController::serviceStarted(int) {
    showFireWheel();
}

void PwdBackViewController::serviceFinished(int) {
    hideFireWheel();
    const auto& message = _backServie->message();
    // A missing or empty message gets the general failure text, so the user never sees a blank
    // alert.
    if (message && !message->empty())
        alert1(*message);
    else
        alert1("找回密码失败");
}

void PwdBackViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}
