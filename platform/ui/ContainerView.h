#pragma once
// A plain view whose layout is done by its owner (a container screen or an alert): layoutSubviews
// calls the function given.
#include <functional>

#include "ui/View.h"

namespace ui {

class ContainerView : public View {
public:
    using View::View;
    void setLayoutFunction(std::function<void(ContainerView&)> fn) { layout_ = std::move(fn); }
    void layoutSubviews() override {
        if (layout_) layout_(*this);
    }

private:
    std::function<void(ContainerView&)> layout_;
};

}  // namespace ui
