/*
 * Builds the login form, checks the input on the device and hands it to a login service that is
 * created on first use. The service reports back through the delegate methods, which show and hide
 * the loading wheel around the request. On an accepted reply the account is written to the stored
 * defaults, from which other screens read it. The server's message is then shown in an alert whose
 * button closes the screen.
 */
#include "account/LoginViewController.h"

#include "account/AccountViews.h"
#include "foundation/Defaults.h"
#include "frame/AccountScreenRequests.h"
#include "frame/ScreenRegistry.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "util/Utils.h"

namespace {

// Treats an absent and an empty value alike, since a reply can carry an attribute with no text.
bool filled(const std::optional<std::string>& value) {
    return value && !value->empty();
}

}  // namespace

LoginViewController::LoginViewController() = default;

void LoginViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("登 录");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    // The shared helper adds the button; a tap on it is expected to end in backAction, which this
    // class overrides.
    account::addBackButton(*this);

    auto recover = ui::make<ui::Button>(gfx::Rect(0, 0, 75, 30));
    recover->setTitleForState("找回密码", ui::ControlState::Normal);
    recover->titleLabel()->setFont(gfx::Font::systemFont(14));
    recover->setBackgroundImageForState(gfx::Image::named("topButtonBg.png"), ui::ControlState::Normal);
    recover->addTarget(sharedAs<LoginViewController>(), &LoginViewController::jumpToPwdBack,
                       ui::ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(recover));

    auto root = view();
    root->addSubview(account::makeCaption({14.5, 15, 291, 15}, "手机号/邮箱", 14));
    root->addSubview(account::makeImage({14.5, 35, 291, 36}, "lineBg1.png"));
    // The return key type is more than a label: textFieldShouldReturn tells the two fields apart
    // by it. Next belongs to this field and Done to the password.
    _userNameTF = account::makeField({20, 35, 284, 36}, "", ui::ReturnKeyType::Next, false,
                                     weakAs<ui::TextFieldDelegate>());
    root->addSubview(_userNameTF);
    root->addSubview(account::makeCaption({14.5, 80, 291, 15}, "密码", 14));
    root->addSubview(account::makeImage({14.5, 100, 291, 36}, "lineBg1.png"));
    _passWordTF = account::makeField({20, 100, 284, 36}, "", ui::ReturnKeyType::Done, true,
                                     weakAs<ui::TextFieldDelegate>());
    root->addSubview(_passWordTF);
    auto login =
        account::makeWideButton({14.5, 160, 291, 44.5}, "登  录", "more_button", gfx::Color::whiteColor());
    login->addTarget(sharedAs<LoginViewController>(), &LoginViewController::loginAction,
                     ui::ControlEvents::TouchUpInside);
    root->addSubview(login);
}

void LoginViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    setTabBarHiddenAnimated(true, false);
}

void LoginViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    // Set on each appearance, because a screen pushed above this one may have put its own name
    // there.
    SingletonState::sharedStateInstance().setError_class("LoginViewController");
}

void LoginViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void LoginViewController::jumpToPwdBack() {
    ScreenRegistry::push(navigationController().get(), screen::PasswordRecovery{});
}

// The checks run in the order of the form and stop at the first failure, so one alert is shown at
// a time and nothing is sent until all of them pass.
void LoginViewController::loginAction() {
    const std::string accountText = _userNameTF->text();
    if (accountText.empty()) return alert1("请输入手机号或邮箱");
    std::string type;
    // The type follows from the form of the text: a phone number gives "1", otherwise an e-mail
    // address gives "2". The phone test comes first.
    if (Utils::matchPhone(accountText)) {
        type = "1";
    } else if (Utils::matchEmail(accountText)) {
        type = "2";
    } else {
        return alert1("用户名格式错误，请重新填写");
    }
    const std::string password = _passWordTF->text();
    if (password.empty()) return alert1("请输入您的密码");
    // The service is a member because it must outlive this method: the reply arrives later and
    // serviceFinished reads it from there. Further attempts use the same object.
    if (!_loginService) {
        _loginService = std::make_shared<LoginService>();
        _loginService->setDelegate(weakAs<ServiceDelegate>());
    }
    _loginService->loginByAccountAndPwdAndTypeFromFunc(accountText, password, type, "LoginViewController");
    // Both fields give up the focus, whichever had it, so the keyboard closes.
    _userNameTF->resignFirstResponder();
    _passWordTF->resignFirstResponder();
}

bool LoginViewController::textFieldShouldReturn(ui::TextField& field) {
    // Done closes the keyboard without sending the form; Next moves on to the password.
    if (field.returnKeyType() == ui::ReturnKeyType::Done)
        field.resignFirstResponder();
    else if (field.returnKeyType() == ui::ReturnKeyType::Next)
        _passWordTF->becomeFirstResponder();
    return true;
}

void LoginViewController::serviceStarted(int) {
    showFireWheel();
}

void LoginViewController::serviceFinished(int) {
    hideFireWheel();
    const LoginService& reply = *_loginService;
    // A usable answer needs status, message, user id and session, and at least one of phone and
    // e-mail. An account with just an e-mail address passes. Status and message need to be present
    // but may be empty.
    const bool answered = reply.status() && reply.message() && filled(reply.userid()) &&
                          filled(reply.session()) && (filled(reply.mobile()) || filled(reply.email()));
    if (!answered) return alert1("登录失败");
    // "100" is the one status that stores the account; the dereferences are covered by the test
    // above.
    if (*reply.status() == "100") {
        fnd::Defaults& defaults = fnd::Defaults::standard();
        defaults.setString("userid", *reply.userid());
        defaults.setString("session", *reply.session());
        // A missing phone or e-mail removes the stored one, so that the previous account's binding
        // does not stay beside the new user id.
        if (filled(reply.mobile()))
            defaults.setString("mobile", *reply.mobile());
        else
            defaults.removeObjectForKey("mobile");
        if (filled(reply.email()))
            defaults.setString("email", *reply.email());
        else
            defaults.removeObjectForKey("email");
    }
    // With this screen as delegate, the button leads to alertViewClickedButtonAtIndex, which
    // leaves the screen.
    ui::make<ui::AlertView>("提示", *reply.message(), weakAs<ui::AlertViewDelegate>(), "确定",
                            std::vector<std::string>{})
        ->show();
}

void LoginViewController::serviceFailed(int) {
    // The wheel shown by serviceStarted must be taken down on this path as well as in
    // serviceFinished.
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

void LoginViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
