#pragma once
// The keep-screen-on switch of the reading screen's settings popup: a track picture for the reading
// theme, the captions "开启" and "关闭" and a thumb over them, always 85 × 29. A tap flips it in a short
// slide and tells the delegate the new position; the switch stores nothing itself.
#include <memory>
#include <string>

#include "ui/ImageView.h"

namespace ui {
class Label;
}  // namespace ui

class UILightSwitchDelegate {
public:
    virtual ~UILightSwitchDelegate() = default;
    // 1 keep the screen on, 2 not.
    virtual void lightChange(int light) = 0;
};

class UILightSwitch : public ui::ImageView {
public:
    static constexpr int kOn = 1;
    static constexpr int kOff = 2;

    UILightSwitch(const gfx::Rect& frame, int light);
    void didMake() override;

    int light() const { return _currentLight; }
    // Stores the position; 1 and 2 also move the thumb.
    void setLight(int light);
    // The track for the reading theme (1 day, 2 night).
    void setThemeFromFunc(int theme, const std::string& fromFunc);
    void setLightSwitchDelegate(std::weak_ptr<UILightSwitchDelegate> delegate) {
        lightSwitchDelegate = std::move(delegate);
    }
    void handleSingleTap();

    const std::shared_ptr<ui::ImageView>& thumb() const { return _button; }
    const std::shared_ptr<ui::Label>& labelYes() const { return _label_yes; }
    const std::shared_ptr<ui::Label>& labelNo() const { return _label_no; }

    std::string className() const override { return "UILightSwitch"; }

private:
    void initViews();

    std::weak_ptr<UILightSwitchDelegate> lightSwitchDelegate;
    int _currentLight;
    std::shared_ptr<ui::Label> _label_yes;
    std::shared_ptr<ui::Label> _label_no;
    std::shared_ptr<ui::ImageView> _button;
};
