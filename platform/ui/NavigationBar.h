#pragma once
// The bar of a navigation stack: it shows the top item's title (or title view) in the middle, its
// left item (or a back button titled after the item below, unless hidden) at 5 points from the left
// edge and its right item at 5 points from the right edge, each centred vertically. A background image
// is drawn stretched over the whole bar in place of the default gradient.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/Image.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace ui {

class Button;
class Label;

enum class BarMetrics { Default, LandscapePhone };
enum class BarStyle { Default, Black, BlackTranslucent };

class NavigationBar : public View {
public:
    static constexpr double height = 44;
    explicit NavigationBar(const gfx::Rect& frame = {0, 0, 320, 44});

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }

    void setBackgroundImageForBarMetrics(std::shared_ptr<gfx::Image> image,
                                         BarMetrics metrics = BarMetrics::Default);
    std::shared_ptr<gfx::Image> backgroundImageForBarMetrics(BarMetrics = BarMetrics::Default) const {
        return background_;
    }
    // Whether the bar paints its default background (the tint's gradient, or the dark one of the black
    // styles) when it has no background image. Off, the bar is clear and the views under or inside it
    // draw the head. A bar not told otherwise follows the value for all bars.
    static void setDrawsDefaultBackgroundForAllBars(bool on);
    bool drawsDefaultBackground() const;
    void setDrawsDefaultBackground(bool on);
    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle style);
    gfx::Color tintColor() const { return tint_; }
    void setTintColor(gfx::Color c);
    // Called when the back button is tapped (the navigation controller pops).
    void setOnBack(std::function<void()> fn) { onBack_ = std::move(fn); }

    // The views now in the bar, for tests and the driver.
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<Button> backButton() const { return backButton_; }

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item);
    void rebuild();

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::shared_ptr<gfx::Image> background_;
    std::optional<bool> drawsDefaultBackground_;
    BarStyle style_ = BarStyle::Default;
    gfx::Color tint_ = gfx::Color::rgba(0.43, 0.52, 0.64);
    std::function<void()> onBack_;
    std::vector<std::shared_ptr<View>> itemViews_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<View> left_, right_, title_;
    bool itemsChanged_ = true;
};

}  // namespace ui
