#pragma once
// Small view makers the bookstore's rows share: a clear label, the two-line rule and the five stars.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Text.h"
#include "ui/View.h"

namespace ui {
class Label;
}  // namespace ui

namespace bookstore {

std::shared_ptr<ui::Label> clearLabel(const gfx::Rect& frame, const std::string& text, const gfx::Font& font,
                                      gfx::Color color,
                                      gfx::TextAlignment alignment = gfx::TextAlignment::Left);
// A line of 198, 198, 198 over a white line, each 0.5 high, the first at y.
void addRule(ui::View& parent, double y);
// Five 12 x 12 stars 15 apart from x; the first ceil(rating / 2) green, the rest grey.
void addStars(ui::View& parent, double x, double y, const std::optional<std::string>& rating);
// The number of lit stars for a rating text (0 when absent).
int litStars(const std::optional<std::string>& rating);
// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
// The height of a list whose top lies `top` points down a screen's view, the view starting under the
// status and navigation bars: down to the tab strip when the screen shows it, else to the screen's foot,
// so that the list's last row can be scrolled wholly into view.
double listHeightFrom(double top, bool aboveTabStrip);
// While the keyboard is up, moves the screen's error panel (the view of `tag` in `root`) up so that it
// is seen above the keyboard, centred between the top of `root` and the keyboard.
void liftPanelAboveKeyboard(ui::View& root, int tag);

}  // namespace bookstore
