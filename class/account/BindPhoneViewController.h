#pragma once
// Phone binding ("手机绑定"): after a confirmation, asks the account server for an activation code and
// the number to text, composes the binding SMS for the user to send and, once sent, starts the
// application's binding poll, which stores the phone when the server confirms it.
#include <memory>

#include "account/GetActiveCodeService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/SmsComposer.h"

class BindPhoneViewController : public BaseViewControllerViewController,
                                public ServiceDelegate,
                                public ui::AlertViewDelegate,
                                public dev::SmsComposerDelegate {
public:
    BindPhoneViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void submit();
    // "MYKHDZC<userid>.<code>" without a bound e-mail address, else "MYKHDBD<userid>.<code>".
    static std::string smsBody(const std::string& userid, const std::string& code);

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;
    void messageComposeViewControllerDidFinishWithResult(dev::SmsComposer& composer,
                                                         dev::MessageComposeResult result) override;

    const std::shared_ptr<GetActiveCodeService>& codeService() const { return _codeService; }

    std::string className() const override { return "BindPhoneViewController"; }

private:
    std::shared_ptr<GetActiveCodeService> _codeService;
};
