/*
 * Holds the editing logic of a text input: focus, caret and selection, typed and deleted text, and
 * edit keys. Text is stored as UTF-8, but every index and range counts UTF-16 units, so methods
 * convert, edit and convert back. Typing, deleting, cutting and pasting all end in replace, which
 * asks shouldChangeText first and reports the change last. The selection runs between anchor_,
 * which stays put while extending, and caret_, which moves.
 */
#include "ui/EditableText.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "gfx/Unicode.h"
#include "ui/KeyboardPanel.h"
#include "ui/Pasteboard.h"
#include "ui/Responder.h"

namespace ui {

namespace {

// True when i falls between the two halves of a surrogate pair, where a cut would split one
// character.
bool insidePair(const std::u16string& u, size_t i) {
    return i > 0 && i < u.size() && gfx::unicode::isLowSurrogate(u[i]) &&
           gfx::unicode::isHighSurrogate(u[i - 1]);
}

// Steps over a whole pair: with one plain letter followed by a pair, index 3 goes back to 1, not
// 2.
size_t previousIndex(const std::u16string& u, size_t i) {
    if (i == 0) return 0;
    --i;
    return insidePair(u, i) ? i - 1 : i;
}

size_t nextIndex(const std::u16string& u, size_t i) {
    if (i >= u.size()) return u.size();
    ++i;
    return insidePair(u, i) ? i + 1 : i;
}

size_t clampIndex(const std::u16string& u, size_t i) {
    i = std::min(i, u.size());
    return insidePair(u, i) ? i - 1 : i;
}

}  // namespace

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    clearSelectionToEnd();
    textLayoutDidChange();
}

void EditableText::clearSelectionToEnd() {
    anchor_ = caret_ = gfx::unicode::utf16(text_).size();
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

void EditableText::setSecureTextEntry(bool on) {
    secure_ = on;
    textLayoutDidChange();
}

void EditableText::setReturnKeyType(ReturnKeyType type) {
    returnKeyType_ = type;
    if (editing_) KeyboardPanel::shared()->setNeedsDisplay();
}

void EditableText::setKeyboardType(KeyboardType type) {
    keyboardType_ = type;
    if (editing_) KeyboardPanel::shared()->setNeedsDisplay();
}

// The caret may lie before the anchor: anchor 5 and caret 2 give location 2, length 3.
Range EditableText::selectedRange() const {
    size_t n = gfx::unicode::utf16(text_).size();
    size_t a = std::min(anchor_, n), c = std::min(caret_, n);
    return {std::min(a, c), std::max(a, c) - std::min(a, c)};
}

void EditableText::setSelectedRange(Range range) {
    std::u16string units = gfx::unicode::utf16(text_);
    anchor_ = clampIndex(units, range.location);
    // Limiting the length first keeps a huge "to the end" length from wrapping the sum: with 5
    // units, location 2 gives 2 + 5 = 7, which clamps to 5.
    caret_ = clampIndex(units, range.location + std::min(range.length, units.size()));
    textAppearanceDidChange();
}

// Stores index as given, so callers must pass one that is within the text and not inside a pair.
void EditableText::moveCaretTo(size_t index, bool extendSelection) {
    caret_ = index;
    if (!extendSelection) anchor_ = index;
    textAppearanceDidChange();
}

// An input that already has focus returns true with no callbacks or notification. A refusal at any
// check leaves the editing state untouched.
bool EditableText::beginEditingText() {
    Responder& responder = editingResponder();
    if (responder.isFirstResponder()) return true;
    if (!responder.canBecomeFirstResponder()) return false;
    if (!shouldBeginEditing()) return false;
    {
        // Lives only around the responder change. endEditingText, which the input losing focus may
        // run meanwhile, checks transferring() before hiding the keyboard. The qualified call
        // below skips virtual dispatch, so an override that leads back here is not entered again.
        KeyboardPanel::Transfer transfer;
        if (!responder.Responder::becomeFirstResponder()) return false;
    }
    editing_ = true;
    // The first insertion or deletion in a filled secure input replaces its whole text; replace
    // then clears the flag.
    replaceAllOnEdit_ = secure_ && !text_.empty();
    marked_.clear();
    clearSelectionToEnd();
    didBeginEditing();
    fnd::NotificationCenter::defaultCenter().post(names_.didBeginEditing, notificationObject());
    KeyboardPanel::show();
    editingStateDidChange();
    return true;
}

// force skips only the shouldEndEditing question; the responder can still refuse to resign.
bool EditableText::endEditingText(bool force) {
    Responder& responder = editingResponder();
    if (!responder.isFirstResponder()) return true;
    if (!force && !shouldEndEditing()) return false;
    if (!responder.Responder::resignFirstResponder()) return false;
    editing_ = false;
    replaceAllOnEdit_ = false;
    marked_.clear();
    didEndEditing();
    fnd::NotificationCenter::defaultCenter().post(names_.didEndEditing, notificationObject());
    if (!KeyboardPanel::transferring()) KeyboardPanel::hide();
    editingStateDidChange();
    return true;
}

void EditableText::postTextChanged() {
    didChangeText();
    fnd::NotificationCenter::defaultCenter().post(names_.didChange, notificationObject());
}

// An overlong range is clipped before shouldChangeText sees it. Replacing location 1, length 3 of
// "hello" with "ip" gives "hipo" and puts the caret at 1 + 2 = 3. Text and caret are both updated
// before the change is reported, so listeners see the final state.
bool EditableText::replace(Range range, const std::string& replacement) {
    std::u16string units = gfx::unicode::utf16(text_);
    if (range.location > units.size()) return false;
    range.length = std::min(range.length, units.size() - range.location);
    if (!shouldChangeText(range, replacement)) return false;
    std::u16string inserted = gfx::unicode::utf16(replacement);
    units.replace(range.location, range.length, inserted);
    text_ = gfx::unicode::utf8(units);
    anchor_ = caret_ = range.location + inserted.size();
    replaceAllOnEdit_ = false;
    postTextChanged();
    return true;
}

void EditableText::insertText(const std::string& utf8) {
    if (!editing_ || utf8.empty()) return;
    if (!marked_.empty()) {
        marked_.clear();
        textLayoutDidChange();
    }
    Range range = replaceAllOnEdit_ ? Range{0, gfx::unicode::utf16(text_).size()} : selectedRange();
    replace(range, utf8);
}

void EditableText::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    std::u16string units = gfx::unicode::utf16(text_);
    Range range = replaceAllOnEdit_ ? Range{0, units.size()} : selectedRange();
    // With nothing selected, the range grows back over one character, taking both halves of a
    // pair; at the start there is nothing to delete.
    if (range.length == 0) {
        if (range.location == 0) return;
        size_t from = previousIndex(units, range.location);
        range = {from, range.location - from};
    }
    replace(range, "");
}

size_t EditableText::lineStart(const std::u16string&, size_t) const {
    return 0;
}

size_t EditableText::lineEnd(const std::u16string& units, size_t) const {
    return units.size();
}

void EditableText::pressEditKey(EditKey key, bool extend) {
    if (!editing_) return;
    std::u16string units = gfx::unicode::utf16(text_);
    Range sel = selectedRange();
    caret_ = std::min(caret_, units.size());
    anchor_ = std::min(anchor_, units.size());
    switch (key) {
        case EditKey::Left:
            // Without extend, an arrow collapses the selection to its edge instead of moving: for
            // location 2, length 3, Left goes to 2 and Right to 5.
            if (!extend && sel.length > 0) return moveCaretTo(sel.location, false);
            return moveCaretTo(previousIndex(units, caret_), extend);
        case EditKey::Right:
            if (!extend && sel.length > 0) return moveCaretTo(sel.location + sel.length, false);
            return moveCaretTo(nextIndex(units, caret_), extend);
        case EditKey::Home:
            return moveCaretTo(lineStart(units, caret_), extend);
        case EditKey::End:
            return moveCaretTo(lineEnd(units, caret_), extend);
        case EditKey::SelectAll:
            anchor_ = 0;
            return moveCaretTo(units.size(), true);
        case EditKey::Copy:
        case EditKey::Cut:
            // What a secure input holds never leaves it.
            if (secure_ || sel.length == 0) return;
            Pasteboard::general().setString(gfx::unicode::utf8(units.substr(sel.location, sel.length)));
            // The copy is already made, so a cut that shouldChangeText refuses still leaves the
            // text on the pasteboard.
            if (key == EditKey::Cut) replace(sel, "");
            return;
        case EditKey::Paste: {
            std::string pasted = Pasteboard::general().string();
            if (!pasted.empty()) insertText(pasted);
            return;
        }
    }
}

// Marked text is kept apart from text_ and raises no change notification; an empty string removes
// it.
void EditableText::setMarkedText(const std::string& utf8) {
    if (!editing_ || utf8 == marked_) return;
    marked_ = utf8;
    textLayoutDidChange();
}

}  // namespace ui
