/*
 * Shows the theme through the track picture, two caption colours and a thumb that setTheme changes
 * together. The subviews are made in didMake before the stored theme is applied, because setTheme
 * reaches through their pointers for 1 and 2. A tap goes through the same method, inside an
 * animation.
 */
#include "reader/UIThemeSwitch.h"

#include "reader/SlideSwitchParts.h"

UIThemeSwitch::UIThemeSwitch(const gfx::Rect& frame, int theme)
    : ui::ImageView(gfx::Rect(frame.x(), frame.y(), 85, 29)), _currentTheme(theme) {}

void UIThemeSwitch::didMake() {
    ui::ImageView::didMake();
    initViews();
    setTheme(_currentTheme);
}

void UIThemeSwitch::initViews() {
    // Added first, so the captions lie over the thumb and both stay readable. setTheme widens it
    // from 28 to 38.
    _button = ui::make<ui::ImageView>(gfx::Rect(0, 0, 28, 24));
    _button->setImage(gfx::Image::named("switchBtn.png"));
    _labelNight = slideswitch::caption({10, 3.75, 22.5, 22.5}, "夜间", 11);
    _labelDay = slideswitch::caption({52.5, 3.75, 22.5, 22.5}, "白天", 11);
    addSubview(_button);
    addSubview(_labelNight);
    addSubview(_labelDay);
    slideswitch::flipOnTap(*this);
}

void UIThemeSwitch::setTheme(int theme) {
    _currentTheme = theme;
    if (theme == kNight) {
        setImage(gfx::Image::named("switchBg_night.png"));
        _labelNight->setTextColor(gfx::Color::rgb255(137, 137, 137));
        _labelDay->setTextColor(gfx::Color::rgb255(31, 31, 31));
        _button->setFrame({2.25, 2.5, 38, 24});
    } else if (theme == kDay) {
        setImage(gfx::Image::named("switchBg.png"));
        _labelNight->setTextColor(gfx::Color::rgb255(31, 31, 31));
        _labelDay->setTextColor(gfx::Color::rgb255(137, 137, 137));
        _button->setFrame({44.75, 2.5, 38, 24});
    }
}

void UIThemeSwitch::handleSingleTap() {
    ui::View::animateWithDuration(0.3, [&] {
        // The else matters: setTheme changes _currentTheme, and a second independent test would
        // flip it straight back.
        if (_currentTheme == kDay)
            setTheme(kNight);
        else if (_currentTheme == kNight)
            setTheme(kDay);
    });
    if (auto delegate = themeSwitchDelegate.lock()) delegate->themeChange(_currentTheme);
}
