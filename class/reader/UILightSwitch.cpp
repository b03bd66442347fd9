/*
 * Puts two captions and a movable thumb on a track and keeps the thumb's place in step with the
 * stored position. The constructor only stores that position; didMake creates the subviews and
 * then applies it. Calling setLight with 1 or 2 therefore needs didMake first, as the thumb is
 * null until then.
 */
#include "reader/UILightSwitch.h"

#include "reader/SlideSwitchParts.h"
#include "service/BreadcrumbScope.h"

UILightSwitch::UILightSwitch(const gfx::Rect& frame, int light)
    : ui::ImageView(gfx::Rect(frame.x(), frame.y(), 85, 29)), _currentLight(light) {}

void UILightSwitch::didMake() {
    ui::ImageView::didMake();
    initViews();
    setLight(_currentLight);
}

void UILightSwitch::initViews() {
    _label_yes = slideswitch::caption({10, 3.75, 22.5, 22.5}, "开启", 10);
    _label_no = slideswitch::caption({52.5, 3.75, 22.5, 22.5}, "关闭", 10);
    addSubview(_label_yes);
    addSubview(_label_no);
    // Added after the captions, so that it lies over them and can hide one.
    _button = ui::make<ui::ImageView>(gfx::Rect(0, 0, 46.5, 23.5));
    _button->setImage(gfx::Image::named("switchBtn2.png"));
    addSubview(_button);
    slideswitch::flipOnTap(*this);
}

void UILightSwitch::setLight(int light) {
    // Off spans 2.75 to 49.25, short of the caption at 52.5; on spans 35.75 to 82.25.
    _currentLight = light;
    // Off covers "开启" and leaves "关闭" readable; on the other way round.
    if (light == kOff)
        _button->setFrame({2.75, 2.75, 46.5, 23.5});
    else if (light == kOn)
        _button->setFrame({35.75, 2.75, 46.5, 23.5});
}

void UILightSwitch::setThemeFromFunc(int theme, const std::string& fromFunc) {
    BreadcrumbScope crumb("UILightSwitch_setTheme", fromFunc);
    if (theme == 2)
        setImage(gfx::Image::named("switchBg_night.png"));
    else if (theme == 1)
        setImage(gfx::Image::named("switchBg.png"));
}

void UILightSwitch::handleSingleTap() {
    ui::View::animateWithDuration(0.3, [&] {
        if (_currentLight == kOn)
            setLight(kOff);
        else if (_currentLight == kOff)
            setLight(kOn);
    });
    // setLight has already stored the new position, so this reports the result of the tap.
    if (auto delegate = lightSwitchDelegate.lock()) delegate->lightChange(_currentLight);
}
