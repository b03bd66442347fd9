#pragma once
// The spinning wheel: 20 x 20 points (37 x 37 for whiteLarge), twelve spokes stepping every 1/12 s
// on the clock while animating. Hidden when stopped unless hidesWhenStopped is off.
#include "foundation/Timer.h"
#include "ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return static_cast<bool>(timer_); }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    int currentStep() const { return step_; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    ActivityIndicatorViewStyle style_;
    bool hidesWhenStopped_ = true;
    int step_ = 0;
    fnd::ScopedTimer timer_;
};

}  // namespace ui
