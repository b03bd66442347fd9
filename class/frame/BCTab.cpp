/*
 * Draws one tab as a button with a normal and a selected icon, a caption and optional background
 * images. didMake dresses the button once, layoutSubviews keeps the icon centred, and drawRect
 * paints the extra images while the tab is selected. The selected state comes from outside,
 * normally from the strip that holds the tab.
 */
#include "frame/BCTab.h"

#include <cmath>

#include "ui/Label.h"

BCTab::BCTab(std::string iconImageName, std::string labelName)
    : ui::Button({}, ui::ButtonType::Custom),
      iconImageName_(std::move(iconImageName)),
      labelName_(std::move(labelName)) {}

void BCTab::didMake() {
    ui::Button::didMake();
    setAdjustsImageWhenHighlighted(false);
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    // Without an icon name the tab gets no caption either, so its label text is not shown.
    if (iconImageName_.empty()) return;
    setImageForState(gfx::Image::named(iconImageName_), ui::ControlState::Normal);
    setImageForState(gfx::Image::named(selectedImageName(iconImageName_)), ui::ControlState::Selected);
    auto caption = ui::make<ui::Label>(gfx::Rect(20, 37, 30, 20));
    caption->setText(labelName_);
    caption->setTextAlignment(gfx::TextAlignment::Center);
    caption->setFont(gfx::Font::systemFont(9));
    caption->setTextColor(gfx::Color::whiteColor());
    caption->setBackgroundColor(gfx::Color::clear());
    addSubview(caption);
}

std::string BCTab::selectedImageName(const std::string& iconImageName) {
    // The last dot counts, so "a.b.png" gives "a.b_selected.png".
    auto dot = iconImageName.rfind('.');
    if (dot == std::string::npos) return iconImageName + "_selected.";
    return iconImageName.substr(0, dot) + "_selected." + iconImageName.substr(dot + 1);
}

void BCTab::setHighlighted(bool) {}

void BCTab::setFrame(const gfx::Rect& frame) {
    ui::Button::setFrame(frame);
    // The right border is placed from the tab's width, so a new frame needs a repaint.
    setNeedsDisplay();
}

void BCTab::layoutSubviews() {
    if (auto icon = currentImage()) {
        auto size = icon->size();
        // Equal insets on opposite sides centre the icon, rounded down to whole points: a 30 x 30
        // icon in a 64 x 50 tab gets 10 above and below and 17 left and right.
        double v = std::floor(frame().height() / 2 - size.height / 2);
        double h = std::floor(frame().width() / 2 - size.width / 2);
        // Set only when it changes: setting the insets asks for another layout.
        const gfx::EdgeInsets centred{v, h, v, h};
        if (imageEdgeInsets() != centred) setImageEdgeInsets(centred);
    }
    ui::Button::layoutSubviews();
}

void BCTab::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    ui::Button::drawRect(canvas, rect);
    if (!isSelected()) return;
    if (background_) canvas.drawImageAtPoint(background_, {0, 0});
    // Flush with the tab's right edge, two points down.
    if (rightBorder_)
        canvas.drawImageAtPoint(rightBorder_, {frame().width() - rightBorder_->size().width, 2});
}
