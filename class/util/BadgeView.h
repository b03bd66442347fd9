#pragma once
// A number badge drawn from digit images over a stretched background; the tab shell puts one on a tab.
// A value of 0 or less draws nothing. Numbers of five or more digits show 9999, the largest the four
// digit places can hold.
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gfx/Image.h"
#include "ui/View.h"

class BadgeView : public ui::View {
public:
    explicit BadgeView(const gfx::Rect& frame = {});

    // Sets the value and asks for a redraw.
    void setBadge(long long value);
    long long badgeValue() const { return badgeValue_; }
    // No redraw.
    void setBadgeValue(long long value) { badgeValue_ = value; }

    // Where the background and each digit go for a value (digits from the left); empty for nothing.
    struct Layout {
        gfx::Rect background;
        std::vector<std::pair<int, gfx::Rect>> digits;  // digit, rectangle
    };
    static std::optional<Layout> layoutForValue(long long value);

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    std::string className() const override { return "BadgeView"; }

private:
    std::array<std::shared_ptr<gfx::Image>, 10> nums_;
    std::shared_ptr<gfx::Image> bg_img_;
    long long badgeValue_ = 0;
};
