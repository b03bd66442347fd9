/*
 * Shows the binding form in one of two shapes, checks it and sends it through BindEmailService.
 * viewDidLoad decides once whether passwords are needed, and that flag governs which fields exist,
 * what checkForm tests and whether submit passes a password. The reply arrives in serviceFinished,
 * which shows the server's message and, on success, stores the address before passing it to the
 * screen below.
 */
#include "account/BindEmailViewController.h"

#include "account/AccountViews.h"
#include "account/MyZoneViewController.h"
#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "service/SingletonState.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "util/Utils.h"

BindEmailViewController::BindEmailViewController() = default;

void BindEmailViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("邮箱绑定");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    account::addBackButton(*this);
    // A missing and an empty "mobile" both mean that no phone is bound. The flag is set before the
    // layout that depends on it and is not read again from the defaults later, so it stays in step
    // with the fields.
    _isNeedPwd = fnd::Defaults::standard().stringForKey("mobile").value_or("").empty();
    auto root = view();
    auto delegate = weakAs<ui::TextFieldDelegate>();
    root->addSubview(account::makeCaption({14.5, 15, 291, 40},
                                          "       绑定成功后，您可以使用邮箱和设置的密码进行登录。", 14, 0));
    // Three rows of 45 with two lines of 1 between them fill the 137-high background: 70 to 115,
    // 116 to 161 and 162 to 207. The button sits 20 below at 227; in the one-field form the
    // background ends at 106 and the button is at 126.
    if (_isNeedPwd) {
        root->addSubview(account::makeImage({14.5, 70, 291, 137}, "lineBg3.png"));
        _fieldEmail = account::makeField({20, 70, 284, 45}, "邮箱", ui::ReturnKeyType::Done, false, delegate,
                                         ui::KeyboardType::EmailAddress);
        root->addSubview(_fieldEmail);
        root->addSubview(account::makeImage({14.5, 115, 291, 1}, "sortLine_.png"));
        _fieldPwd1 =
            account::makeField({20, 116, 284, 45}, "设置密码", ui::ReturnKeyType::Next, true, delegate);
        root->addSubview(_fieldPwd1);
        root->addSubview(account::makeImage({14.5, 161, 291, 1}, "sortLine_.png"));
        _fieldPwd2 =
            account::makeField({20, 162, 284, 45}, "确认密码", ui::ReturnKeyType::Done, true, delegate);
        root->addSubview(_fieldPwd2);
    } else {
        root->addSubview(account::makeImage({14.5, 70, 291, 36}, "lineBg1.png"));
        _fieldEmail = account::makeField({20, 70, 284, 36}, "邮箱", ui::ReturnKeyType::Done, false, delegate,
                                         ui::KeyboardType::EmailAddress);
        root->addSubview(_fieldEmail);
    }
    auto bind =
        account::makeWideButton(_isNeedPwd ? gfx::Rect(10, 227, 300, 45) : gfx::Rect(14.5, 126, 291, 44.5),
                                "邮箱一键绑定", "more_button", gfx::Color::whiteColor());
    bind->addTarget(sharedAs<BindEmailViewController>(), &BindEmailViewController::submit,
                    ui::ControlEvents::TouchUpInside);
    root->addSubview(bind);
}

void BindEmailViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("BindEmailViewController");
}

// The order decides which message the user sees. Emptiness is tested before format so that a blank
// field gets its own text, and unequal passwords are reported before a wrong length: "abc" with
// "abd" gives the mismatch message.
std::string BindEmailViewController::checkForm(const std::string& email, bool needPwd,
                                               const std::string& pwd1, const std::string& pwd2) {
    if (email.empty()) return "请输入邮箱";
    if (!Utils::matchEmail(email)) return "邮箱格式错误，请重新输入";
    if (needPwd) {
        if (pwd1.empty()) return "请输入密码";
        if (pwd1 != pwd2) return "两次密码不一致，请重新输入！";
        // Length is counted in UTF-16 units, not bytes: six Chinese characters count as 6 and pass
        // although they take 18 bytes in UTF-8, while an emoji outside the basic plane counts as
        // 2.
        const size_t length = codec::utf16(pwd1).size();
        if (length < 6 || length > 16) return "请输入6-16位的新密码！";
    }
    return {};
}

void BindEmailViewController::submit() {
    // The password fields are null in the one-field form; they then read as empty, and checkForm
    // ignores them.
    const std::string pwd1 = _fieldPwd1 ? _fieldPwd1->text() : std::string();
    const std::string pwd2 = _fieldPwd2 ? _fieldPwd2->text() : std::string();
    const std::string problem = checkForm(_fieldEmail->text(), _isNeedPwd, pwd1, pwd2);
    if (!problem.empty()) return alert1(problem);
    // Created at the first valid submit and reused by later ones.
    if (!_bindService) {
        _bindService = std::make_shared<BindEmailService>();
        _bindService->setDelegate(weakAs<ServiceDelegate>());
    }
    // The password must be nullopt, not an empty string, when none is needed: the service picks
    // its address by whether a value is present.
    _bindService->bindEmailAndPwdAndUseridFromFunc(
        _fieldEmail->text(), _isNeedPwd ? std::optional<std::string>(pwd1) : std::nullopt,
        fnd::Defaults::standard().stringForKey("userid").value_or(""), "BindEmailViewController");
}

// Only the first password field has the Next key, which moves to the confirmation field. Done just
// closes the keyboard; neither key submits the form.
bool BindEmailViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.returnKeyType() == ui::ReturnKeyType::Done)
        field.resignFirstResponder();
    else if (field.returnKeyType() == ui::ReturnKeyType::Next && _fieldPwd2)
        _fieldPwd2->becomeFirstResponder();
    return true;
}

void BindEmailViewController::serviceStarted(int) {
    showFireWheel();
}

void BindEmailViewController::serviceFinished(int) {
    hideFireWheel();
    const auto& message = _bindService->message();
    // Both a message and a code are needed to tell the outcome. The message is then shown for
    // refusals as well as success, and only code "100" goes on to store the address.
    if (!message || message->empty() || !_bindService->code()) return alert1("绑定失败");
    alert1(*message);
    if (*_bindService->code() != "100") return;
    const auto& email = _bindService->email();
    if (email) fnd::Defaults::standard().setString("email", *email);
    // The profile screen is the one just below; any other screen there is not told.
    auto nav = navigationController();
    // The screen may have left the navigation stack before the reply came; the address is already
    // stored by then, and there is no screen below to refresh.
    if (!nav) return;
    const auto stack = nav->viewControllers();
    // Starting at 1 keeps i - 1 in range. With three screens and this one on top, the match is at
    // 2 and the screen at 1 is told.
    for (size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() != this) continue;
        if (auto profile = std::dynamic_pointer_cast<MyZoneViewController>(stack[i - 1]))
            profile->refreshView_email(email);
    }
}

void BindEmailViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}
