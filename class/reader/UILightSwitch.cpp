#include "reader/UILightSwitch.h"

#include "service/BreadcrumbScope.h"
#include "ui/GestureRecognizer.h"

namespace {

std::shared_ptr<ui::Label> caption(const gfx::Rect& frame, const std::string& text, double size) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::systemFont(size));
    return label;
}

}  // namespace

UILightSwitch::UILightSwitch(const gfx::Rect& frame, int light)
    : ui::ImageView(gfx::Rect(frame.x(), frame.y(), 85, 29)), _currentLight(light) {}

void UILightSwitch::didMake() {
    ui::ImageView::didMake();
    initViews();
    setLight(_currentLight);
}

void UILightSwitch::initViews() {
    _label_yes = caption({10, 3.75, 22.5, 22.5}, "开启", 10);
    _label_no = caption({52.5, 3.75, 22.5, 22.5}, "关闭", 10);
    addSubview(_label_yes);
    addSubview(_label_no);
    _button = ui::make<ui::ImageView>(gfx::Rect(0, 0, 46.5, 23.5));
    _button->setImage(gfx::Image::named("switchBtn2.png"));
    addSubview(_button);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<UILightSwitch> weak = sharedAs<UILightSwitch>();
    tap->addTarget(weak.lock(), [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleSingleTap();
    });
    addGestureRecognizer(tap);
    setUserInteractionEnabled(true);
}

void UILightSwitch::setLight(int light) {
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
    if (auto delegate = lightSwitchDelegate.lock()) delegate->lightChange(_currentLight);
}
