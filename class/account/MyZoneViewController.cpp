/*
 * Loads the account's profile, builds an editable form from it and sends changes back. If no
 * account is stored, a guest join runs first and its reply starts the profile request. The form
 * itself holds the edited values, in the nickname field and the button titles, while the profile
 * service holds the loaded ones. Comparing the two decides whether the save button is shown. After
 * a successful save or a new binding the loaded copy is updated too, so that it remains the basis
 * for the next comparison.
 */
#include "account/MyZoneViewController.h"

#include "account/AccountViews.h"
#include "account/ReceivePhoneBindService.h"
#include "codec/Utf8.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "foundation/NotificationCenter.h"
#include "frame/AccountScreenRequests.h"
#include "frame/AppServices.h"
#include "frame/ScreenRegistry.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

fnd::Defaults& defaults() {
    return fnd::Defaults::standard();
}

bool filled(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// A missing button or title reads as empty text, which spares the callers a null check.
std::string buttonTitle(const std::shared_ptr<ui::Button>& button) {
    return button ? button->titleForState(ui::ControlState::Normal).value_or("") : std::string();
}

// The tag matters: the form keeps no pointers to its buttons, and buttonTagged finds them again by
// it.
std::shared_ptr<ui::Button> formButton(const gfx::Rect& frame, const std::string& title, int tag) {
    auto button = ui::make<ui::Button>(frame);
    button->setBackgroundColor(gfx::Color::clear());
    button->titleLabel()->setFont(gfx::Font::systemFont(16));
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setTitleColorForState(gfx::Color::blackColor(), ui::ControlState::Normal);
    button->setTitleForState(title, ui::ControlState::Normal);
    button->setTag(tag);
    return button;
}

std::shared_ptr<ui::Label> formCaption(const gfx::Rect& frame, const std::string& text) {
    auto label = account::makeCaption(frame, text, 16);
    label->setTextColor(gfx::Color::blackColor());
    return label;
}

}  // namespace

MyZoneViewController::MyZoneViewController() = default;

MyZoneViewController::~MyZoneViewController() {
    // Ends both registrations made in viewDidLoad.
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void MyZoneViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    // The handlers capture a weak pointer, since a strong one inside a stored handler would keep
    // the screen alive and its destructor would not run.
    std::weak_ptr<MyZoneViewController> weak = sharedAs<MyZoneViewController>();
    fnd::NotificationCenter::defaultCenter().addObserver(
        sharedAs<MyZoneViewController>(), "UITextFieldTextDidChangeNotification",
        [weak](const fnd::Notification& note) {
            auto self = weak.lock();
            if (!self) return;
            // Only the nickname field's changes count; fields of screens above send theirs too.
            auto field = self->nickField();
            // The sender is compared by address. Until the form is built there is no nickname
            // field and the notification is ignored.
            if (field && note.object.get() == static_cast<const void*>(field.get()))
                self->textFieldDidChange();
        });
    // The phone-binding poll runs in the application delegate; the phone it binds shows at once.
    fnd::NotificationCenter::defaultCenter().addObserver(sharedAs<MyZoneViewController>(),
                                                         ReceivePhoneBindService::kPhoneBoundNotification,
                                                         [weak](const fnd::Notification& note) {
                                                             if (auto self = weak.lock())
                                                                 self->refreshView_phone(note.info("mobile"));
                                                         });
    setTitle("我的帐号");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    account::addBackButton(*this);
    // Presence decides here, so empty stored values still lead to the profile request. Otherwise
    // the join has to store an account first, and serviceFinished goes on from there.
    if (defaults().stringForKey("userid") && defaults().stringForKey("session")) {
        requestProfile();
    } else {
        _joinService = std::make_shared<JoinService>();
        _joinService->setDelegate(weakAs<ServiceDelegate>());
        _joinService->applyJoinFromFunc("MyZoneViewController");
    }
}

void MyZoneViewController::requestProfile() {
    // The service is kept as a member because it serves as the loaded profile for as long as the
    // screen lives. Each request starts with a fresh, empty one.
    _myZoneService = std::make_shared<MyZoneService>();
    _myZoneService->setDelegate(weakAs<ServiceDelegate>());
    _myZoneService->getMyZoneInfoAndSessionFromFunc(defaults().stringForKey("userid").value_or(""),
                                                    defaults().stringForKey("session").value_or(""),
                                                    "MyZoneViewController");
}

void MyZoneViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    setTabBarHiddenAnimated(true, false);
}

void MyZoneViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("MyZoneViewController");
}

std::shared_ptr<ui::TextField> MyZoneViewController::nickField() const {
    // Asking for the view could load it, so the lookup stops before that. The result is also null
    // while the form is not built or if the tag belongs to another kind of view. The cast is
    // needed because view() is not const.
    if (!isViewLoaded()) return nullptr;
    return std::dynamic_pointer_cast<ui::TextField>(
        const_cast<MyZoneViewController*>(this)->view()->viewWithTag(kNickTag));
}

std::shared_ptr<ui::Button> MyZoneViewController::buttonTagged(int tag) const {
    // Same rules as for nickField: null until the view is loaded and the form is built.
    if (!isViewLoaded()) return nullptr;
    return std::dynamic_pointer_cast<ui::Button>(
        const_cast<MyZoneViewController*>(this)->view()->viewWithTag(tag));
}

// Needs an accepted profile in _myZoneService, which it dereferences without a test.
// serviceFinished checks built_ before the call; without that, a second reply would lay another
// form with the same tags over the first.
void MyZoneViewController::creatView() {
    built_ = true;
    const MyZoneService& profile = *_myZoneService;
    auto root = view();
    root->addSubview(account::makeImage({14.5, 15, 291, 137}, "lineBg3.png"));
    root->addSubview(formCaption({20, 15, 50, 45}, "昵称 : "));
    auto nick = ui::make<ui::TextField>(gfx::Rect(70, 15, 235.5, 45));
    nick->setFont(gfx::Font::systemFont(16));
    nick->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // A missing nickname becomes a placeholder, not text. The field's text then stays empty and
    // matches the empty loaded nickname in isChanged.
    if (filled(profile.nickname()))
        nick->setText(*profile.nickname());
    else
        nick->setPlaceholder("请输入昵称");
    nick->setReturnKeyType(ui::ReturnKeyType::Done);
    nick->setBorderStyle(ui::TextBorderStyle::None);
    nick->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    nick->setDelegate(weakAs<ui::TextFieldDelegate>());
    nick->setTag(kNickTag);
    root->addSubview(nick);
    root->addSubview(account::makeImage({14.5, 60, 291, 1}, "sortLine_.png"));
    root->addSubview(formCaption({20, 61, 50, 45}, "性别 : "));
    // The server's codes become titles here, and isChanged and saveAction turn them back: "1" is
    // "男" and "2" is "女". Any other value shows the prompt to choose.
    const std::string gender = profile.gender().value_or("");
    auto genderButton = formButton({70, 61, 235.5, 45},
                                   gender == "1"   ? "男"
                                   : gender == "2" ? "女"
                                                   : "请选择",
                                   kGenderTag);
    genderButton->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::showGenderPicker,
                            ui::ControlEvents::TouchUpInside);
    root->addSubview(genderButton);
    root->addSubview(account::makeImage({14.5, 106, 291, 1}, "sortLine_.png"));
    root->addSubview(formCaption({20, 107, 50, 45}, "生日 : "));
    auto birthdayButton =
        formButton({70, 107, 235.5, 45},
                   filled(profile.birthday()) ? *profile.birthday() : std::string("请选择"), kBirthdayTag);
    birthdayButton->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::showBirthdayPicker,
                              ui::ControlEvents::TouchUpInside);
    root->addSubview(birthdayButton);

    root->addSubview(account::makeCaption({14.5, 200, 291, 15}, "绑定以下信息，更好使用墨叶。", 14));
    root->addSubview(account::makeImage({14.5, 225, 291, 90.5}, "lineBg2.png"));
    // The profile decides over the stored settings: a bound phone is written to "mobile", and an
    // unbound one removes whatever was stored there.
    const bool phoneBound = filled(profile.phone());
    auto phone = ui::make<ui::Button>(gfx::Rect(30, 240.5, 59.5, 59.5));
    phone->setTag(kPhoneTag);
    phone->setAccessibilityLabel("bindPhone");
    // A bound phone gets the other picture and takes no taps, so the binding screen cannot be
    // opened from it.
    if (phoneBound) {
        phone->setBackgroundImageForState(gfx::Image::named("bindPhone2.png"), ui::ControlState::Normal);
        phone->setUserInteractionEnabled(false);
        defaults().setString("mobile", *profile.phone());
    } else {
        phone->setBackgroundImageForState(gfx::Image::named("bindPhone1.png"), ui::ControlState::Normal);
        phone->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::bindAction,
                         ui::ControlEvents::TouchUpInside);
        defaults().removeObjectForKey("mobile");
    }
    root->addSubview(phone);
    const bool emailBound = filled(profile.email());
    auto email = ui::make<ui::Button>(gfx::Rect(105, 240.5, 59.5, 59.5));
    email->setTag(kEmailTag);
    email->setAccessibilityLabel("bindEmail");
    // E-mail follows the same pattern independently; one account can have both, either or neither.
    if (emailBound) {
        email->setBackgroundImageForState(gfx::Image::named("bindEmail2.png"), ui::ControlState::Normal);
        email->setUserInteractionEnabled(false);
        defaults().setString("email", *profile.email());
    } else {
        email->setBackgroundImageForState(gfx::Image::named("bindEmail1.png"), ui::ControlState::Normal);
        email->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::bindAction,
                         ui::ControlEvents::TouchUpInside);
        defaults().removeObjectForKey("email");
    }
    root->addSubview(email);
    // The label needs its tag and must be in the view before addPasswordButton runs, which looks
    // it up to change its text.
    auto quota = account::makeCaption({14.5, 330, 291, 15}, "任一方式绑定账号即可扩大书包空间。", 14);
    quota->setTag(kQuotaTag);
    root->addSubview(quota);
    // One binding of either kind is enough for the password button.
    if (phoneBound || emailBound) {
        addPasswordButton();
        // The nickname can be present but empty at this point. The alert has this screen as its
        // delegate, so its button leaves the screen.
        if (!filled(profile.nickname())) {
            ui::make<ui::AlertView>("提示", "获取资料失败", weakAs<ui::AlertViewDelegate>(), "确定",
                                    std::vector<std::string>{})
                ->show();
        }
    }
}

void MyZoneViewController::addPasswordButton() {
    auto root = view();
    // The button's own tag marks that it is already there. This makes repeated calls harmless:
    // binding a phone and later an e-mail address calls this twice but adds one button.
    if (root->viewWithTag(kQuotaTag + 1000)) return;
    auto change = account::makeWideButton({14.5, 355, 291, 44.5}, "修改密码", "more_button01",
                                          gfx::Color::blackColor());
    change->setTag(kQuotaTag + 1000);
    change->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::jumpToModifyPwd,
                      ui::ControlEvents::TouchUpInside);
    root->addSubview(change);
    // The text about extending the space gives way to the one saying that it has been extended.
    if (auto quota = std::dynamic_pointer_cast<ui::Label>(root->viewWithTag(kQuotaTag)))
        quota->setText("你的书包已扩大至12个");
}

void MyZoneViewController::bindAction(ui::Button& sender) {
    auto nav = navigationController();
    // Both binding buttons share this action, and the sender's tag picks the screen. Any other tag
    // does nothing.
    if (sender.tag() == kPhoneTag)
        ScreenRegistry::push(nav.get(), screen::PhoneBinding{});
    else if (sender.tag() == kEmailTag)
        ScreenRegistry::push(nav.get(), screen::EmailBinding{});
}

void MyZoneViewController::jumpToModifyPwd() {
    ScreenRegistry::push(navigationController().get(), screen::PasswordChange{});
}

// Shared by both pickers: lays a dimmed overlay with a button bar and the given picker over the
// form. The flag decides which hide method the buttons call, and thereby which form button
// receives the value.
void MyZoneViewController::showPicker(const std::shared_ptr<ui::View>& picker, bool gender) {
    // The keyboard has to go first, or it would cover the picker at the bottom.
    if (auto nick = nickField()) nick->resignFirstResponder();
    const bool isTall = tall();
    auto overlay = ui::make<ui::Control>(gfx::Rect(0, 0, 320, isTall ? 504 : 416));
    overlay->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.6));
    overlay->setTag(kOverlayTag);
    // The bar sits directly above the picker: on the tall display it runs from 248 to 288 and the
    // picker starts at 288. That leaves 504 - 288 = 216 points below it, and the short display
    // gives the same with 416 - 200.
    auto bar = ui::make<ui::View>(gfx::Rect(0, isTall ? 248 : 160, 320, 40));
    bar->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.6));
    overlay->addSubview(bar);
    const double buttonY = isTall ? 252 : 164;
    // Cancel and Done get the same target; closePicker tells them apart by their tags.
    auto addButton = [&](double x, const std::string& title, const std::string& image, int tag) {
        auto button = ui::make<ui::Button>(gfx::Rect(x, buttonY, 46, 32), ui::ButtonType::RoundedRect);
        button->setBackgroundImageForState(gfx::Image::named(image), ui::ControlState::Normal);
        button->setTitleForState(title, ui::ControlState::Normal);
        button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
        button->setTag(tag);
        if (gender)
            button->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::hideGenderPicker,
                              ui::ControlEvents::TouchUpInside);
        else
            button->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::hideBirthdayPicker,
                              ui::ControlEvents::TouchUpInside);
        overlay->addSubview(button);
    };
    addButton(2, "取消", "btnbg_cancel.png", kCancelTag);
    addButton(272, "完成", "btnbg_ok.png", kDoneTag);
    picker->setFrame({0, isTall ? 288.0 : 200.0, 320, ui::PickerView::kHeight});
    overlay->addSubview(picker);
    view()->addSubview(overlay);
    // Saving is blocked while a picker is open, because the chosen value is not in the form yet.
    // closePicker settles the button's state again through activeSave.
    if (_rightBtn) _rightBtn->setUserInteractionEnabled(false);
}

void MyZoneViewController::showGenderPicker() {
    auto picker = ui::make<ui::PickerView>();
    picker->setTag(kGenderPickerTag);
    picker->setShowsSelectionIndicator(true);
    picker->setDataSource(weakAs<ui::PickerViewDataSource>());
    picker->setDelegate(weakAs<ui::PickerViewDelegate>());
    // The rows are loaded before one of them is selected below.
    picker->reloadAllComponents();
    // The pending value is set together with the visible row, so that Done without turning the
    // wheel still stores what is shown. "女" is row 1; "男" and the prompt to choose both start at
    // row 0.
    if (buttonTitle(buttonTagged(kGenderTag)) == "女") {
        picker->selectRowInComponentAnimated(1, 0, true);
        _genderPickerStr = "女";
    } else {
        _genderPickerStr = "男";
    }
    showPicker(picker, true);
}

void MyZoneViewController::showBirthdayPicker() {
    const std::string title = buttonTitle(buttonTagged(kBirthdayTag));
    // An unset birthday starts at 1900-01-01. The pending text is set here for the same reason as
    // in the gender picker: Done may come without a change of date.
    _birthdayPickerStr = title.empty() || title == "请选择" ? "1900-01-01" : title;
    auto picker = ui::make<ui::DatePicker>();
    picker->setDatePickerMode(ui::DatePickerMode::Date);
    // Today is the latest date, so a birthday in the future cannot be picked.
    picker->setMaximumDate(fnd::Clock::current().wallNow());
    fnd::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd");
    // If the title is not in this format, the picker keeps its own starting date, and the pending
    // text remains the old title until the user moves the wheel.
    if (auto date = formatter.dateFromString(_birthdayPickerStr)) picker->setDateAnimated(*date, false);
    picker->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::datePickerValueChanged,
                      ui::ControlEvents::ValueChanged);
    showPicker(picker, false);
}

void MyZoneViewController::datePickerValueChanged(ui::DatePicker& picker) {
    fnd::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd");
    // The pending text has the form in which the button shows it, such as "1990-05-01"; saveAction
    // strips the dashes for the request.
    _birthdayPickerStr = formatter.stringFromDate(picker.date());
}

std::shared_ptr<ui::View> MyZoneViewController::pickerViewViewForRowForComponentReusingView(
    ui::PickerView&, int row, int, std::shared_ptr<ui::View> reusing) {
    if (reusing) return reusing;
    auto label = ui::make<ui::Label>(gfx::Rect(0, 0, 300, 50));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::systemFont(24));
    label->setText(row == 0 ? "男" : "女");
    return label;
}

void MyZoneViewController::pickerViewDidSelectRowInComponent(ui::PickerView&, int row, int) {
    // The row order must match the titles given in the row view and the starting row in
    // showGenderPicker.
    _genderPickerStr = row == 1 ? "女" : "男";
}

// Common end of both pickers. Done copies the pending value into the button's title, which is
// where the form keeps it; Cancel drops it and leaves the title alone.
void MyZoneViewController::closePicker(ui::Button& sender, bool gender) {
    if (auto overlay = view()->viewWithTag(kOverlayTag)) overlay->removeFromSuperview();
    if (sender.tag() == kDoneTag) {
        if (auto button = buttonTagged(gender ? kGenderTag : kBirthdayTag))
            button->setTitleForState(gender ? _genderPickerStr : _birthdayPickerStr,
                                     ui::ControlState::Normal);
    }
    // Checked after Cancel too: earlier edits may still be unsaved, and showPicker has turned off
    // the save button.
    if (isChanged())
        activeSave();
    else
        navigationItem()->setRightBarButtonItem(nullptr);
}

void MyZoneViewController::hideGenderPicker(ui::Button& sender) {
    closePicker(sender, true);
}

void MyZoneViewController::hideBirthdayPicker(ui::Button& sender) {
    closePicker(sender, false);
}

bool MyZoneViewController::isChanged() {
    // Before the form exists there is nothing to compare, and the missing buttons would read as
    // empty titles.
    if (!_myZoneService || !built_) return false;
    const MyZoneService& loaded = *_myZoneService;
    // An absent loaded nickname counts as empty.
    if (auto nick = nickField(); nick && nick->text() != loaded.nickname().value_or("")) return true;
    const std::string gender = buttonTitle(buttonTagged(kGenderTag));
    // The title is compared through its code: with "1" loaded, the title "女" stands for "2" and is
    // a change. The prompt to choose matches neither line and does not count as one.
    if (gender == "男" && loaded.gender() != std::optional<std::string>("1")) return true;
    if (gender == "女" && loaded.gender() != std::optional<std::string>("2")) return true;
    return buttonTitle(buttonTagged(kBirthdayTag)) != loaded.birthday().value_or("");
}

void MyZoneViewController::textFieldDidChange() {
    // Runs on each change of the nickname, so typing the original text back takes the save button
    // away unless another field differs.
    if (isChanged())
        activeSave();
    else
        navigationItem()->setRightBarButtonItem(nullptr);
}

void MyZoneViewController::activeSave() {
    // An item already in the bar is left there, as this runs again with each changed letter. The
    // button is made once and reused, while the bar item around it is new each time.
    if (!navigationItem()->rightBarButtonItem()) {
        if (!_rightBtn) {
            _rightBtn = ui::make<ui::Button>(gfx::Rect(0, 0, 42.5, 23.5));
            _rightBtn->setTitleForState("保存", ui::ControlState::Normal);
            _rightBtn->titleLabel()->setFont(gfx::Font::systemFont(14));
            // White on the red background, legible and plainly ready for a tap.
            _rightBtn->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
            _rightBtn->setBackgroundImageForState(gfx::Image::named("save.png"), ui::ControlState::Normal);
            _rightBtn->addTarget(sharedAs<MyZoneViewController>(), &MyZoneViewController::saveAction,
                                 ui::ControlEvents::TouchUpInside);
        }
        navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(_rightBtn));
    }
    // Outside the condition on purpose: the button may already be in the bar but turned off by
    // showPicker.
    _rightBtn->setUserInteractionEnabled(true);
}

void MyZoneViewController::saveAction() {
    auto nick = nickField();
    if (!nick || !_myZoneService) return;
    const MyZoneService& loaded = *_myZoneService;
    const std::string text = nick->text();
    // The length is counted in UTF-16 units, not bytes: "小明" has six bytes in UTF-8 but counts as
    // 2 and passes. A character outside the basic plane, such as most emoji, counts as two.
    const size_t length = codec::utf16(text).size();
    // The limit applies to a new nickname. An unchanged one outside it passes, so that its owner
    // can still edit gender and birthday.
    if ((length < 2 || length > 8) && text != loaded.nickname().value_or(""))
        return alert1("请输入2-8位昵称");
    // The three temporary values remember what this save sent. serviceFinished copies them into
    // the loaded profile once the server has accepted them, because the form may have been edited
    // again by then.
    _nickTemp = text;
    const std::string gender = buttonTitle(buttonTagged(kGenderTag));
    // With no gender chosen the value stays absent, and ModifyService leaves the parameter out.
    _genderTemp = gender == "男"   ? std::optional<std::string>("1")
                  : gender == "女" ? std::optional<std::string>("2")
                                   : std::nullopt;
    _birthdayTemp = buttonTitle(buttonTagged(kBirthdayTag));
    const bool changed = *_nickTemp != loaded.nickname().value_or("") ||
                         (_genderTemp && _genderTemp != loaded.gender()) ||
                         *_birthdayTemp != loaded.birthday().value_or("");
    // Without a change no request goes out; the tap then just closes the keyboard.
    if (changed) {
        if (!_modifyService) {
            _modifyService = std::make_shared<ModifyService>();
            _modifyService->setDelegate(weakAs<ServiceDelegate>());
        }
        std::optional<std::string> birthday;
        // The server gets the birthday without dashes: "1990-05-01" goes out as "19900501". The
        // prompt to choose is not a date, so no birthday is sent for it. _birthdayTemp keeps the
        // dashes, as the button's title does.
        if (!_birthdayTemp->empty() && *_birthdayTemp != "请选择") {
            std::string digits;
            for (char c : *_birthdayTemp)
                if (c != '-') digits.push_back(c);
            birthday = digits;
        }
        _modifyService->getDataOfIdNickGenderBirthdayFromFunc(defaults().stringForKey("userid").value_or(""),
                                                              _nickTemp, _genderTemp, birthday,
                                                              "MyZoneViewController");
    }
    nick->resignFirstResponder();
}

void MyZoneViewController::refreshView_phone(const std::string& phone) {
    // Skipped while the form is not built, since there is neither a button to change nor a loaded
    // profile that can be relied on.
    if (phone.empty() || !built_ || !_myZoneService) return;
    // Brings an open form to the state creatView gives a bound phone, without loading the profile
    // again: loaded copy, button, stored setting and password button all have to follow.
    _myZoneService->setPhone(phone);
    if (auto button = buttonTagged(kPhoneTag)) {
        button->setUserInteractionEnabled(false);
        button->setBackgroundImageForState(gfx::Image::named("bindPhone2.png"), ui::ControlState::Normal);
    }
    defaults().setString("mobile", phone);
    addPasswordButton();
}

void MyZoneViewController::refreshView_email(const std::optional<std::string>& email) {
    // An absent or empty address changes nothing, so a call without a result does no harm. The
    // rest mirrors refreshView_phone.
    if (!filled(email) || !built_ || !_myZoneService) return;
    _myZoneService->setEmail(email);
    if (auto button = buttonTagged(kEmailTag)) {
        button->setUserInteractionEnabled(false);
        button->setBackgroundImageForState(gfx::Image::named("bindEmail2.png"), ui::ControlState::Normal);
    }
    defaults().setString("email", *email);
    addPasswordButton();
}

bool MyZoneViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void MyZoneViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    // Reached from the alerts that name this screen as their delegate, such as the one in
    // creatView about the missing nickname.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MyZoneViewController::serviceStarted(int) {
    showFireWheel();
}

// One delegate method serves three services. The profile and the join are recognized by their
// handles and return; what remains is taken as the answer to a profile edit.
void MyZoneViewController::serviceFinished(int handle) {
    hideFireWheel();
    if (handle == MyZoneService::kHandle) {
        const MyZoneService& profile = *_myZoneService;
        // The user id must have text, while the other three need only be present. A new account
        // with an empty gender and birthday is therefore accepted.
        const bool accepted =
            filled(profile.uid()) && profile.nickname() && profile.gender() && profile.birthday();
        if (!accepted) return alert1("个人信息请求失败");
        if (!built_) creatView();
        defaults().setString("nickname", *profile.nickname());
        // A phone binding recorded as "faild" is taken up again now that the profile is there. The
        // spelling is the stored value and must stay the same as where it is written.
        if (defaults().stringForKey("receiveState") == std::optional<std::string>("faild")) {
            if (auto delegate = app()) delegate->startReceiveBind();
        }
        return;
    }
    if (handle == JoinService::kHandle) {
        // The join finishes even when its reply held no account, so the settings are what tells
        // whether it worked. The profile request started here comes back through this method with
        // its own handle.
        if (defaults().stringForKey("userid") && defaults().stringForKey("session"))
            requestProfile();
        else
            alert1("个人信息请求失败");
        return;
    }
    if (_modifyService && _modifyService->backMessage()) {
        const std::string message = *_modifyService->backMessage();
        alert1(message);
        // The exact text is the sign of success. With any other message the form and the save
        // button stay, and the user can correct the input and try again.
        if (message == "修改成功") {
            if (_nickTemp) {
                // Updating the loaded copy makes the saved values the new basis for isChanged;
                // without this the next check would report the same edits as unsaved.
                _myZoneService->setNickname(_nickTemp);
                defaults().setString("nickname", *_nickTemp);
            }
            if (_genderTemp) _myZoneService->setGender(_genderTemp);
            if (_birthdayTemp) _myZoneService->setBirthday(_birthdayTemp);
            navigationItem()->setRightBarButtonItem(nullptr);
        }
        return;
    }
    alert1("修改失败");
}

void MyZoneViewController::serviceFailed(int) {
    // A failed request leaves the form and the loaded profile untouched, so edits are still there
    // for another attempt.
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}
