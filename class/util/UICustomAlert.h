#pragma once
// A one-second text bubble put into any view. The object itself is never shown; each setTextInView
// replaces the bubble, and every call's removal comes one second after that call (so a second call
// within the second loses its bubble early). The pending removal keeps the object alive.
#include <memory>
#include <string>

#include "ui/View.h"

namespace ui {
class ImageView;
}

class UICustomAlert : public ui::View {
public:
    UICustomAlert() = default;

    void setTextInView(const std::string& text, const std::shared_ptr<ui::View>& view);
    void removeAlert();

    const std::shared_ptr<ui::View>& targ() const { return targ_; }
    void setTarg(std::shared_ptr<ui::View> targ) { targ_ = std::move(targ); }
    const std::shared_ptr<ui::ImageView>& alertView() const { return alertView_; }

    std::string className() const override { return "UICustomAlert"; }

private:
    std::shared_ptr<ui::View> targ_;
    std::shared_ptr<ui::ImageView> alertView_;
};
