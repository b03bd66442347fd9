#pragma once
// The login screen ("登 录"): a phone number or e-mail address and a password, sent as the signed
// login; a successful reply replaces the stored account and bound phone and e-mail. Its right bar
// button opens password recovery. The password lives only in its field and in the request.
#include <memory>

#include "account/LoginService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/TextField.h"

class LoginViewController : public BaseViewControllerViewController,
                            public ServiceDelegate,
                            public ui::TextFieldDelegate,
                            public ui::AlertViewDelegate {
public:
    LoginViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void backAction() override;
    void jumpToPwdBack();
    void loginAction();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    const std::shared_ptr<ui::TextField>& userNameTF() const { return _userNameTF; }
    const std::shared_ptr<ui::TextField>& passWordTF() const { return _passWordTF; }

    std::string className() const override { return "LoginViewController"; }

private:
    std::shared_ptr<ui::TextField> _userNameTF;
    std::shared_ptr<ui::TextField> _passWordTF;
    std::shared_ptr<LoginService> _loginService;
};
