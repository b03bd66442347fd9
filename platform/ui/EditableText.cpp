#include "ui/EditableText.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "gfx/Unicode.h"
#include "ui/KeyboardPanel.h"
#include "ui/Responder.h"

namespace ui {

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    textLayoutDidChange();
}

void EditableText::setFont(const gfx::Font& font) {
    font_ = font;
    textLayoutDidChange();
}

void EditableText::setTextColor(gfx::Color color) {
    textColor_ = color;
    textAppearanceDidChange();
}

void EditableText::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    textAppearanceDidChange();
}

bool EditableText::beginEditingText() {
    Responder& responder = editingResponder();
    if (responder.isFirstResponder()) return true;
    if (!responder.canBecomeFirstResponder()) return false;
    if (!shouldBeginEditing()) return false;
    {
        KeyboardPanel::Transfer transfer;
        if (!responder.Responder::becomeFirstResponder()) return false;
    }
    editing_ = true;
    didBeginEditing();
    fnd::NotificationCenter::defaultCenter().post(names_.didBeginEditing, notificationObject());
    KeyboardPanel::show();
    editingStateDidChange();
    return true;
}

bool EditableText::endEditingText() {
    Responder& responder = editingResponder();
    if (!responder.isFirstResponder()) return true;
    if (!shouldEndEditing()) return false;
    if (!responder.Responder::resignFirstResponder()) return false;
    editing_ = false;
    didEndEditing();
    fnd::NotificationCenter::defaultCenter().post(names_.didEndEditing, notificationObject());
    if (!KeyboardPanel::transferring()) KeyboardPanel::hide();
    editingStateDidChange();
    return true;
}

bool EditableText::replace(Range range, const std::string& replacement) {
    std::u16string units = gfx::unicode::utf16(text_);
    if (range.location > units.size()) return false;
    range.length = std::min(range.length, units.size() - range.location);
    if (!shouldChangeText(range, replacement)) return false;
    units.replace(range.location, range.length, gfx::unicode::utf16(replacement));
    text_ = gfx::unicode::utf8(units);
    didChangeText();
    fnd::NotificationCenter::defaultCenter().post(names_.didChange, notificationObject());
    return true;
}

void EditableText::insertText(const std::string& utf8) {
    if (!editing_ || utf8.empty()) return;
    replace({gfx::unicode::utf16(text_).size(), 0}, utf8);
}

void EditableText::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    std::u16string units = gfx::unicode::utf16(text_);
    size_t n = 1;
    if (units.size() >= 2 && gfx::unicode::isLowSurrogate(units.back()) &&
        gfx::unicode::isHighSurrogate(units[units.size() - 2])) {
        n = 2;
    }
    replace({units.size() - n, n}, "");
}

}  // namespace ui
