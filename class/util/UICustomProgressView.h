#pragma once
// A horizontal progress bar from two stretchable pictures: a grey track filling the bar and a green fill
// whose width is the value times the bar's width. The value is not limited to 0...1.
#include <memory>

#include "ui/View.h"

namespace ui {
class ImageView;
}

class UICustomProgressView : public ui::View {
public:
    explicit UICustomProgressView(const gfx::Rect& frame = {});
    void didMake() override;

    void setValue(double v);

    const std::shared_ptr<ui::ImageView>& moveView() const { return moveView_; }
    std::shared_ptr<ui::ImageView> trackView() const { return trackView_.lock(); }

private:
    std::shared_ptr<ui::ImageView> moveView_;
    std::weak_ptr<ui::ImageView> trackView_;
};
