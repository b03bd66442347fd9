#pragma once
// The password change ("修改密码"): the old password and the new one twice, checked here and sent as
// the signed change for the stored account. The server's answer is shown whatever it says.
#include <memory>

#include "account/PwdModifyService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/TextField.h"

class PwdModifyViewController : public BaseViewControllerViewController,
                                public ServiceDelegate,
                                public ui::TextFieldDelegate {
public:
    PwdModifyViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void submit();
    // The first failed check's text, or empty when the form may be sent.
    static std::string checkForm(const std::string& oldPwd, const std::string& new1, const std::string& new2);

    bool textFieldShouldReturn(ui::TextField& field) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    std::string className() const override { return "PwdModifyViewController"; }

private:
    std::shared_ptr<ui::TextField> _fieldOld;
    std::shared_ptr<ui::TextField> _fieldNew1;
    std::shared_ptr<ui::TextField> _fieldNew2;
    std::shared_ptr<PwdModifyService> _mService;
};
