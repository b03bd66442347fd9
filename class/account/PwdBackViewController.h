#pragma once
// Password recovery ("找回密码"): by an SMS from the bound phone, after which the application polls the
// account server for the outcome, or by e-mail, which asks the server to mail a new password. On the
// 480-point screen the view moves up while the keyboard shows so that the e-mail field stays above it.
#include <memory>

#include "account/PwdBackByEmailService.h"
#include "foundation/Notification.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/SmsComposer.h"
#include "ui/TextField.h"

class PwdBackViewController : public BaseViewControllerViewController,
                              public ServiceDelegate,
                              public ui::TextFieldDelegate,
                              public ui::AlertViewDelegate,
                              public dev::SmsComposerDelegate {
public:
    PwdBackViewController();
    ~PwdBackViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void btnAction(ui::Button& sender);
    void keyboardWillShow(const fnd::Notification& notification);
    // "MYM" and the device identifier with blanks as "_".
    static std::string smsBody();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void messageComposeViewControllerDidFinishWithResult(dev::SmsComposer& composer,
                                                         dev::MessageComposeResult result) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    std::string className() const override { return "PwdBackViewController"; }

private:
    std::shared_ptr<ui::TextField> _emailField;
    std::shared_ptr<PwdBackByEmailService> _backServie;
};
