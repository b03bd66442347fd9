#pragma once
// The small views the account screens share: their back button, form fields on a line image, the
// wide buttons and plain captions.
#include <memory>
#include <string>

#include "gfx/Geometry.h"
#include "ui/Button.h"
#include "ui/KeyboardInput.h"
#include "ui/TextField.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class BaseViewControllerViewController;

namespace account {

// The 26 × 25 back button at (10, 4.5) as the left bar item, calling the screen's backAction.
void addBackButton(BaseViewControllerViewController& screen);
// A borderless field, text centred vertically, clear button while editing.
std::shared_ptr<ui::TextField> makeField(const gfx::Rect& frame, const std::string& placeholder,
                                         ui::ReturnKeyType returnKey, bool secure,
                                         std::weak_ptr<ui::TextFieldDelegate> delegate,
                                         ui::KeyboardType keyboard = ui::KeyboardType::Default);
std::shared_ptr<ui::ImageView> makeImage(const gfx::Rect& frame, const std::string& name);
// A rounded-rectangle button with a background image and an 18-point title.
std::shared_ptr<ui::Button> makeWideButton(const gfx::Rect& frame, const std::string& title,
                                           const std::string& background, gfx::Color titleColor);
// A clear label in the system font of that size; lines 0 wraps.
std::shared_ptr<ui::Label> makeCaption(const gfx::Rect& frame, const std::string& text, double size,
                                       int lines = 1);

}  // namespace account
