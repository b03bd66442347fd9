#pragma once
// The day-and-night switch of the reading screen's settings popup: a track picture, the captions
// "夜间" and "白天" and a sliding thumb, always 85 × 29. A tap flips it in a short slide and tells the
// delegate the new position; the switch stores nothing itself.
#include <memory>

#include "ui/ImageView.h"

namespace ui {
class Label;
}  // namespace ui

class UIThemeSwitchDelegate {
public:
    virtual ~UIThemeSwitchDelegate() = default;
    // 1 day, 2 night.
    virtual void themeChange(int theme) = 0;
};

class UIThemeSwitch : public ui::ImageView {
public:
    static constexpr int kDay = 1;
    static constexpr int kNight = 2;

    UIThemeSwitch(const gfx::Rect& frame, int theme);
    void didMake() override;

    int theme() const { return _currentTheme; }
    // Stores the theme; 1 and 2 also change the track, the captions' colours and the thumb.
    void setTheme(int theme);
    void setThemeSwitchDelegate(std::weak_ptr<UIThemeSwitchDelegate> delegate) {
        themeSwitchDelegate = std::move(delegate);
    }
    void handleSingleTap();

    const std::shared_ptr<ui::ImageView>& thumb() const { return _button; }
    const std::shared_ptr<ui::Label>& labelNight() const { return _labelNight; }
    const std::shared_ptr<ui::Label>& labelDay() const { return _labelDay; }

    std::string className() const override { return "UIThemeSwitch"; }

private:
    void initViews();

    std::weak_ptr<UIThemeSwitchDelegate> themeSwitchDelegate;
    int _currentTheme;
    std::shared_ptr<ui::ImageView> _button;
    std::shared_ptr<ui::Label> _labelNight;
    std::shared_ptr<ui::Label> _labelDay;
};
