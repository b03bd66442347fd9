/*
 * Builds ready-styled controls so that the account screens share one look. The make functions
 * return a view that is not yet in any parent: the caller adds it, and keeps the pointer if it
 * needs the view later. addBackButton instead attaches its result to the screen's navigation item.
 * No state is held between calls.
 */
#include "account/AccountViews.h"

#include "frame/BaseViewControllerViewController.h"
#include "gfx/Image.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "util/Utils.h"

namespace account {

void addBackButton(BaseViewControllerViewController& screen) {
    auto back = Utils::BackBtn({10, 4.5, 26, 25});
    back->addTarget(screen.sharedAs<BaseViewControllerViewController>(),
                    &BaseViewControllerViewController::backAction, ui::ControlEvents::TouchUpInside);
    screen.navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
}

// The field draws no border or fill of its own, so a line image that the caller adds before it
// shows through. The return key is more than a label: the e-mail binding screen's
// textFieldShouldReturn decides by it whether to close the keyboard or move on.
std::shared_ptr<ui::TextField> makeField(const gfx::Rect& frame, const std::string& placeholder,
                                         ui::ReturnKeyType returnKey, bool secure,
                                         std::weak_ptr<ui::TextFieldDelegate> delegate,
                                         ui::KeyboardType keyboard) {
    auto field = ui::make<ui::TextField>(frame);
    field->setBorderStyle(ui::TextBorderStyle::None);
    field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    field->setReturnKeyType(returnKey);
    field->setKeyboardType(keyboard);
    field->setSecureTextEntry(secure);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    field->setBackgroundColor(gfx::Color::clear());
    // Held weakly by the caller's choice of pointer, since a screen that is the delegate usually
    // holds the field too.
    field->setDelegate(std::move(delegate));
    return field;
}

std::shared_ptr<ui::ImageView> makeImage(const gfx::Rect& frame, const std::string& name) {
    auto image = ui::make<ui::ImageView>(frame);
    image->setImage(gfx::Image::named(name));
    return image;
}

// Image, title and colour are set for the normal state only. No target is attached, so a tap does
// nothing until the caller adds one.
std::shared_ptr<ui::Button> makeWideButton(const gfx::Rect& frame, const std::string& title,
                                           const std::string& background, gfx::Color titleColor) {
    auto button = ui::make<ui::Button>(frame, ui::ButtonType::RoundedRect);
    button->setBackgroundImageForState(gfx::Image::named(background), ui::ControlState::Normal);
    button->setTitleForState(title, ui::ControlState::Normal);
    button->setTitleColorForState(titleColor, ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(18));
    return button;
}

// Text colour and alignment stay at the label's defaults; the about screen sets both on the
// result.
std::shared_ptr<ui::Label> makeCaption(const gfx::Rect& frame, const std::string& text, double size,
                                       int lines) {
    auto label = ui::make<ui::Label>(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::systemFont(size));
    label->setNumberOfLines(lines);
    label->setText(text);
    return label;
}

}  // namespace account
