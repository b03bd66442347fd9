#pragma once
// The profile screen ("我的帐号"): shows and edits the nickname, gender and birthday, shows which of
// phone and e-mail are bound and offers to bind the others, and, once either is bound, the password
// change. It asks for the profile (joining as a guest first when no account is stored) and saves edits
// with the signed profile edit. Each profile shown refreshes the stored "nickname", "mobile" and
// "email", and restarts a phone-binding poll that had given up. A phone bound while the screen is open
// (the poll's confirmation) and an e-mail bound on the screen above show at once.
//
// The Save button is in the navigation bar exactly while the form differs from the loaded profile.
#include <memory>
#include <optional>
#include <string>

#include "account/JoinService.h"
#include "account/ModifyService.h"
#include "account/MyZoneService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/PickerView.h"
#include "ui/TextField.h"

class MyZoneViewController : public BaseViewControllerViewController,
                             public ServiceDelegate,
                             public ui::TextFieldDelegate,
                             public ui::AlertViewDelegate,
                             public ui::PickerViewDataSource,
                             public ui::PickerViewDelegate {
public:
    static constexpr int kOverlayTag = 100, kNickTag = 101, kGenderTag = 102, kBirthdayTag = 103,
                         kPhoneTag = 104, kEmailTag = 105, kQuotaTag = 106, kCancelTag = 301, kDoneTag = 302,
                         kGenderPickerTag = 1;

    MyZoneViewController();
    ~MyZoneViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void bindAction(ui::Button& sender);
    void jumpToModifyPwd();
    void showGenderPicker();
    void showBirthdayPicker();
    void hideGenderPicker(ui::Button& sender);
    void hideBirthdayPicker(ui::Button& sender);
    void datePickerValueChanged(ui::DatePicker& picker);
    void saveAction();
    void textFieldDidChange();
    void creatView();
    void activeSave();
    bool isChanged();
    // The phone that the binding poll has just bound.
    void refreshView_phone(const std::string& phone);
    // The e-mail address bound on the screen above.
    void refreshView_email(const std::optional<std::string>& email);

    bool textFieldShouldReturn(ui::TextField& field) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override { return 2; }
    std::optional<double> pickerViewRowHeightForComponent(ui::PickerView&, int) override { return 50; }
    std::optional<double> pickerViewWidthForComponent(ui::PickerView&, int) override { return 300; }
    std::shared_ptr<ui::View> pickerViewViewForRowForComponentReusingView(
        ui::PickerView&, int row, int, std::shared_ptr<ui::View> reusing) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView&, int row, int) override;

    const std::shared_ptr<MyZoneService>& myZoneService() const { return _myZoneService; }

    std::string className() const override { return "MyZoneViewController"; }

private:
    void requestProfile();
    void showPicker(const std::shared_ptr<ui::View>& picker, bool gender);
    void closePicker(ui::Button& sender, bool gender);
    void addPasswordButton();
    std::shared_ptr<ui::TextField> nickField() const;
    std::shared_ptr<ui::Button> buttonTagged(int tag) const;

    std::shared_ptr<JoinService> _joinService;
    std::shared_ptr<MyZoneService> _myZoneService;
    std::string _genderPickerStr;
    std::shared_ptr<ui::Button> _rightBtn;
    std::string _birthdayPickerStr;
    std::optional<std::string> _nickTemp, _genderTemp, _birthdayTemp;
    std::shared_ptr<ModifyService> _modifyService;
    bool built_ = false;
};
