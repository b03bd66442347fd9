/*
 * Shows three password fields, checks them locally and passes the old and new passwords to a
 * PwdModifyService. The keyboard's return key walks through the fields, and the button runs
 * submit, which either alerts the first problem or starts the request. The service then reports
 * back through the delegate callbacks, which drive the spinner and show the outcome.
 */
#include "account/PwdModifyViewController.h"

#include "account/AccountViews.h"
#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "service/SingletonState.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

PwdModifyViewController::PwdModifyViewController() = default;

void PwdModifyViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("修改密码");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    account::addBackButton(*this);
    auto root = view();
    // The controller owns the fields, so they get a weak reference to it; a strong one would form
    // a cycle.
    auto delegate = weakAs<ui::TextFieldDelegate>();
    root->addSubview(account::makeImage({14.5, 20, 291, 137}, "lineBg3.png"));
    _fieldOld = account::makeField({20, 20, 284, 45}, "原密码", ui::ReturnKeyType::Next, true, delegate);
    // textFieldShouldReturn tells the two "Next" fields apart by tag. The third field needs none
    // because its key is "Done".
    _fieldOld->setTag(1);
    root->addSubview(_fieldOld);
    root->addSubview(account::makeImage({14.5, 65, 291, 1}, "sortLine_.png"));
    _fieldNew1 = account::makeField({20, 66, 284, 45}, "新密码", ui::ReturnKeyType::Next, true, delegate);
    _fieldNew1->setTag(2);
    root->addSubview(_fieldNew1);
    root->addSubview(account::makeImage({14.5, 111, 291, 1}, "sortLine_.png"));
    _fieldNew2 = account::makeField({20, 112, 284, 45}, "确认密码", ui::ReturnKeyType::Done, true, delegate);
    root->addSubview(_fieldNew2);
    auto send =
        account::makeWideButton({14.5, 175, 291, 44.5}, "提  交", "more_button", gfx::Color::whiteColor());
    send->addTarget(sharedAs<PwdModifyViewController>(), &PwdModifyViewController::submit,
                    ui::ControlEvents::TouchUpInside);
    root->addSubview(send);
}

void PwdModifyViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("PwdModifyViewController");
}

std::string PwdModifyViewController::checkForm(const std::string& oldPwd, const std::string& new1,
                                               const std::string& new2) {
    if (oldPwd.empty()) return "请输入旧密码！";
    if (new1.empty()) return "请输入新密码！";
    // The length is counted in UTF-16 units, and both 6 and 16 pass. A character outside the basic
    // plane counts as two, so four letters and one emoji make 6 and are accepted.
    const size_t length = codec::utf16(new1).size();
    if (length < 6 || length > 16) return "请输入6-16位的新密码！";
    if (new2 != new1) return "两次新密码不一致，请重新输入！";
    return {};
}

void PwdModifyViewController::submit() {
    const std::string problem = checkForm(_fieldOld->text(), _fieldNew1->text(), _fieldNew2->text());
    if (!problem.empty()) return alert1(problem);
    // The service is created at the first valid submission and reused for later ones, so its
    // delegate is set once.
    if (!_mService) {
        _mService = std::make_shared<PwdModifyService>();
        _mService->setDelegate(weakAs<ServiceDelegate>());
    }
    // With no stored "userid" the request still goes out, carrying an empty one.
    _mService->pwdModifyUserFromOldToNewFromFunc(
        fnd::Defaults::standard().stringForKey("userid").value_or(""), _fieldOld->text(), _fieldNew1->text(),
        "PwdModifyViewController");
}

bool PwdModifyViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.returnKeyType() == ui::ReturnKeyType::Done) {
        field.resignFirstResponder();
    } else if (field.returnKeyType() == ui::ReturnKeyType::Next) {
        // Tag 1 leads from the old password to the new one; the other "Next" field leads to the
        // confirmation.
        if (field.tag() == 1)
            _fieldNew1->becomeFirstResponder();
        else
            _fieldNew2->becomeFirstResponder();
    }
    return true;
}

void PwdModifyViewController::serviceStarted(int) {
    showFireWheel();
}

void PwdModifyViewController::serviceFinished(int) {
    hideFireWheel();
    const auto& message = _mService->message();
    // A reply without text counts as a failure and keeps the screen open for another try.
    // Otherwise the text is shown and the screen is popped.
    if (!message || message->empty()) return alert1("修改密码失败");
    alert1(*message);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PwdModifyViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}
