/*
 * Builds the labels, rules and stars of book rows and works out where lists and panels fit on the
 * screen. addRule and addStars add their views straight to the given parent and remember nothing,
 * so a second call on a reused parent stacks a second set. clearLabel leaves the adding to its
 * caller. The two layout helpers measure the screen and the keyboard as they are at the moment of
 * the call.
 */
#include "bookstore/StoreViews.h"

#include <algorithm>

#include "foundation/TextValue.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "ui/ImageView.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/Screen.h"

namespace bookstore {

std::shared_ptr<ui::Label> clearLabel(const gfx::Rect& frame, const std::string& text, const gfx::Font& font,
                                      gfx::Color color, gfx::TextAlignment alignment) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

void addRule(ui::View& parent, double y) {
    auto grey = ui::make<ui::View>(gfx::Rect(0, y, 320, 0.5));
    grey->setBackgroundColor(gfx::Color::rgb255(198, 198, 198));
    parent.addSubview(grey);
    auto white = ui::make<ui::View>(gfx::Rect(0, y + 0.5, 320, 0.5));
    white->setBackgroundColor(gfx::Color::whiteColor());
    parent.addSubview(white);
}

int litStars(const std::optional<std::string>& rating) {
    const int g = rating ? fnd::intValue32(*rating) : 0;
    // Half the rating, rounded up in whole numbers: 7 gives 3 + 1 = 4 and 8 gives 4 + 0 = 4. The
    // result is not clamped: 11 gives 6, for which addStars lights all five.
    return g / 2 + g % 2;
}

void addStars(ui::View& parent, double x, double y, const std::optional<std::string>& rating) {
    const int lit = litStars(rating);
    for (int i = 0; i < 5; ++i) {
        auto star = ui::make<ui::ImageView>(gfx::Rect(x + 15 * i, y, 12, 12));
        star->setImage(gfx::Image::named(i < lit ? "star_green.png" : "star_gray.png"));
        parent.addSubview(star);
    }
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` matches at every position, so the loop below would never end.
    if (from.empty()) return text;
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

double listHeightFrom(double top, bool aboveTabStrip) {
    const double bars = 64;
    // On a screen 568 high, a list from 40 above a strip of 50 gets 568 - 64 - 50 - 40 = 414.
    return ui::Screen::main().bounds().height() - bars -
           (aboveTabStrip ? BCTabBarController::kTabBarHeight : 0) - top;
}

void liftPanelAboveKeyboard(ui::View& root, int tag) {
    auto panel = root.viewWithTag(tag);
    // The panel must be a direct child of `root`, because its frame is compared with a keyboard
    // top converted to root's coordinates.
    if (!panel || !ui::KeyboardPanel::isVisible() || panel->superview().get() != &root) return;
    const double keyboardTop = root.convertRectFromView(ui::KeyboardPanel::shownFrame(), nullptr).y();
    const gfx::Rect frame = panel->frame();
    if (frame.maxY() <= keyboardTop) return;
    // With the keyboard's top at 200, a panel 120 high moves to (200 - 120) / 2 = 40. One taller
    // than the free space is pinned to the top edge.
    const double y = std::max(0.0, (keyboardTop - frame.height()) / 2);
    panel->setFrame({frame.x(), y, frame.width(), frame.height()});
}

}  // namespace bookstore
