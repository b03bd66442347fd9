#pragma once
// E-mail binding ("邮箱绑定"): sends the address, and for an account without a bound phone a new
// password, through the signed binding call. On success the address the server returns is stored and
// the profile screen below is told to show it.
#include <memory>
#include <optional>
#include <string>

#include "account/BindEmailService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/TextField.h"

class BindEmailViewController : public BaseViewControllerViewController,
                                public ServiceDelegate,
                                public ui::TextFieldDelegate {
public:
    BindEmailViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void submit();
    // The first failed check's text, or empty when the form may be sent; the passwords only with needPwd.
    static std::string checkForm(const std::string& email, bool needPwd, const std::string& pwd1,
                                 const std::string& pwd2);

    bool textFieldShouldReturn(ui::TextField& field) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    bool isNeedPwd() const { return _isNeedPwd; }

    std::string className() const override { return "BindEmailViewController"; }

private:
    std::shared_ptr<ui::TextField> _fieldEmail, _fieldPwd1, _fieldPwd2;
    std::shared_ptr<BindEmailService> _bindService;
    bool _isNeedPwd = false;
};
