/*
 * Draws and edits one line of text by joining a Control, which brings touches and actions, to
 * EditableText, which holds the text, caret, selection and composition. Touches and responder
 * calls go into EditableText, and the overridden hooks pass its questions and events on to the
 * delegate and the control's actions. Drawing and hit testing share one chain of geometry:
 * textRectForBounds gives the room, textOriginX the start of the text in it, and displayIndex
 * turns UTF-16 indexes into positions in the drawn string.
 */
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"

namespace ui {

namespace {
constexpr double kClearButtonSize = 19;
constexpr double kSidePadding = 6;
}  // namespace

TextField::TextField(const gfx::Rect& frame)
    : Control(frame),
      EditableText({"UITextFieldTextDidBeginEditingNotification", "UITextFieldTextDidEndEditingNotification",
                    "UITextFieldTextDidChangeNotification"},
                   gfx::Font::systemFont(17)) {
    setBackgroundColor(gfx::Color::clear());
    setContentVerticalAlignment(ContentVerticalAlignment::Top);
}

TextField::~TextField() = default;

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setBackground(std::shared_ptr<gfx::Image> image) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

// The old view leaves before the new one enters, so passing the same view again ends with it
// attached, and passing null just removes the old one.
void TextField::setLeftView(const std::shared_ptr<View>& view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = view;
    if (view) addSubview(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(const std::shared_ptr<View>& view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = view;
    if (view) addSubview(view);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

bool TextField::modeShows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return editing_;
        case TextFieldViewMode::UnlessEditing:
            return !editing_;
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

// Looks at the committed text only: a composition in an otherwise empty field does not bring up
// the button.
bool TextField::clearButtonShown() const {
    return !text_.empty() && modeShows(clearButtonMode_);
}

bool TextField::becomeFirstResponder() {
    return beginEditingText();
}

bool TextField::resignFirstResponder() {
    return endEditingText();
}

bool TextField::shouldBeginEditing() {
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing() {
    // The text is emptied before the delegate and the actions hear of the start, so both already
    // see an empty field. Caret and anchor are indexes into the text and must go to 0 with it.
    if (clearsOnBeginEditing_ && !text_.empty()) {
        text_.clear();
        anchor_ = caret_ = 0;
        replaceAllOnEdit_ = false;
    }
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvents::EditingDidBegin);
}

bool TextField::shouldEndEditing() {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didEndEditing() {
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvents::EditingDidEnd);
}

// Side views may appear or go with the editing state, which needs layout; the caret, the selection
// and the clear button need a redraw.
void TextField::editingStateDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::shouldChangeText(Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::didChangeText() {
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvents::EditingChanged);
}

void TextField::insertText(const std::string& utf8) {
    std::string oneLine = utf8;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    EditableText::insertText(oneLine);
}

void TextField::pressReturn() {
    if (!editing_) return;
    auto d = delegate();
    if (d && !d->textFieldShouldReturn(*this)) return;
    // Read before the actions are sent, so a handler that adds or removes actions cannot change
    // whether this press resigns.
    bool resigns = hasActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
    sendActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
    if (resigns) resignFirstResponder();
}

void TextField::clearText() {
    auto d = delegate();
    if (d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    anchor_ = caret_ = 0;
    replaceAllOnEdit_ = false;
    postTextChanged();
}

// Measured from the right edge, past a shown right view. With bounds 200 by 40 at the origin and
// no right view, right is 194 and the button is at x 175, y 10.5.
gfx::Rect TextField::clearButtonRectForBounds(const gfx::Rect& b) const {
    double right = b.maxX() - kSidePadding;
    if (rightView_ && modeShows(rightViewMode_)) right -= rightView_->frame().width();
    return gfx::Rect(right - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize,
                     kClearButtonSize);
}

// A shown side view takes the place of the padding on its side instead of adding to it: a bordered
// field with a left view 30 wide starts its text at 30, not 36. With a border, a width of 200, no
// right view and the clear button shown, the right edge is the smaller of 194 and 175 - 2, so 173.
gfx::Rect TextField::textRectForBounds(const gfx::Rect& b) const {
    double left = b.minX() + (borderStyle_ == TextBorderStyle::None ? 0 : kSidePadding);
    double right = b.maxX() - (borderStyle_ == TextBorderStyle::None ? 0 : kSidePadding);
    if (leftView_ && modeShows(leftViewMode_)) left = std::max(left, b.minX() + leftView_->frame().width());
    if (rightView_ && modeShows(rightViewMode_))
        right = std::min(right, b.maxX() - rightView_->frame().width());
    if (clearButtonShown()) right = std::min(right, clearButtonRectForBounds(b).minX() - 2);
    return gfx::Rect(left, b.minY(), std::max(0.0, right - left), b.height());
}

size_t TextField::displayIndex(size_t unitIndex) const {
    std::u16string units = gfx::unicode::utf16(text_);
    unitIndex = std::min(unitIndex, units.size());
    if (!isSecureTextEntry()) return unitIndex;
    // Leaving out low surrogates counts a surrogate pair once. For an a, an emoji of two units and
    // a b, index 3 (before the b) becomes 2 and index 4 becomes 3.
    size_t characters = 0;
    for (size_t i = 0; i < unitIndex; ++i) {
        if (!gfx::unicode::isLowSurrogate(units[i])) ++characters;
    }
    return characters;
}

std::u16string TextField::displayedText() const {
    std::u16string units = gfx::unicode::utf16(text_);
    std::u16string shown =
        isSecureTextEntry() ? std::u16string(displayIndex(units.size()), u'\u25CF') : units;
    // The composition goes in at the start of the selection, and that index has to be converted
    // first because shown may have fewer units than the text.
    if (!marked_.empty()) shown.insert(displayIndex(selectedRange().location), gfx::unicode::utf16(marked_));
    return shown;
}

double TextField::textOriginX() const {
    gfx::Rect tr = textRectForBounds(bounds());
    std::u16string shown = displayedText();
    auto& m = gfx::TextMeasurer::shared();
    double w = m.widthOfText(shown, font());
    if (w > tr.width()) {
        if (!editing_) return tr.minX();
        // Scrolled so that the caret (after any composition) stays inside the field.
        size_t caretAt = displayIndex(caret_) + gfx::unicode::utf16(marked_).size();
        double caretX = m.widthOfText(std::u16string_view(shown).substr(0, caretAt), font());
        // The 2 leaves room for the caret's width. In a text area 100 wide with the caret at 150,
        // the text starts 52 to the left of the area and the caret is drawn from 98 to 100; a
        // caret at 98 or less needs no shift.
        return tr.minX() - std::max(0.0, caretX - tr.width() + 2);
    }
    if (textAlignment() == gfx::TextAlignment::Center) return tr.midX() - w / 2;
    if (textAlignment() == gfx::TextAlignment::Right) return tr.maxX() - w;
    return tr.minX();
}

// Compares the tap with the width of the drawn text up to each boundary and keeps the nearest; the
// strict comparison leaves a tie with the earlier index. The result is an index in text_, not in
// the bullets, so it can go straight to moveCaretTo.
size_t TextField::characterIndexAtPoint(gfx::Point p) const {
    std::u16string units = gfx::unicode::utf16(text_);
    std::u16string shown =
        isSecureTextEntry() ? std::u16string(displayIndex(units.size()), u'\u25CF') : units;
    auto& m = gfx::TextMeasurer::shared();
    double x = p.x - textOriginX();
    size_t best = 0;
    double bestDistance = std::abs(x);
    for (size_t i = 1; i <= units.size(); ++i) {
        // The middle of a surrogate pair is no place for a caret: an edit there would split the
        // character.
        if (i < units.size() && gfx::unicode::isLowSurrogate(units[i])) continue;
        double at = m.widthOfText(std::u16string_view(shown).substr(0, displayIndex(i)), font());
        if (std::abs(x - at) < bestDistance) {
            bestDistance = std::abs(x - at);
            best = i;
        }
    }
    return best;
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    gfx::Rect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!modeShows(leftViewMode_));
        gfx::Size s = leftView_->frame().size;
        leftView_->setFrame(gfx::Rect(0, (b.height() - s.height) / 2, s.width, s.height));
    }
    if (rightView_) {
        rightView_->setHidden(!modeShows(rightViewMode_));
        gfx::Size s = rightView_->frame().size;
        rightView_->setFrame(gfx::Rect(b.width() - s.width, (b.height() - s.height) / 2, s.width, s.height));
    }
}

void TextField::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    // A background image replaces the drawing of the border, but borderStyle_ still sets the
    // padding in textRectForBounds.
    if (background_) {
        canvas.drawImage(background_, b);
    } else {
        switch (borderStyle_) {
            case TextBorderStyle::None:
                break;
            case TextBorderStyle::Line:
                canvas.fillRect(b, gfx::Color::whiteColor());
                canvas.strokeRect(b.insetBy(0.5, 0.5), gfx::Color::blackColor());
                break;
            case TextBorderStyle::Bezel:
                canvas.fillRect(b, gfx::Color::whiteColor());
                canvas.strokeRect(b.insetBy(0.5, 0.5), gfx::Color::grayColor());
                break;
            case TextBorderStyle::RoundedRect:
                canvas.fillRoundedRect(b, 6, gfx::Color::whiteColor());
                canvas.strokeRoundedRect(b.insetBy(0.5, 0.5), 6, gfx::Color::white(0.6));
                break;
        }
    }
    gfx::Rect tr = textRectForBounds(b);
    double lineH = font().lineHeight();
    double y = tr.midY() - lineH / 2;
    std::u16string shown = displayedText();
    auto& m = gfx::TextMeasurer::shared();
    canvas.save();
    // Scrolled text starts left of this area and may run past its right edge, so clipping keeps it
    // off the border and side views. The clear button lies outside tr and is therefore drawn after
    // the restore.
    canvas.clipToRect(tr);
    const gfx::Color caretColor = gfx::Color::rgb255(66, 107, 242);
    // Tests the drawn string, so the placeholder gives way as soon as a composition begins, before
    // any text is committed.
    if (shown.empty()) {
        std::u16string hint = gfx::unicode::utf16(placeholder_);
        double w = std::min(m.widthOfText(hint, font()), tr.width());
        double x = tr.minX();
        if (textAlignment() == gfx::TextAlignment::Center) x = tr.midX() - w / 2;
        if (textAlignment() == gfx::TextAlignment::Right) x = tr.maxX() - w;
        canvas.drawStringInWidth(hint, {x, y}, tr.width(), font(), gfx::Color::white(0.7));
        if (editing_) {
            double caretX = textAlignment() == gfx::TextAlignment::Center ? tr.midX() : x;
            if (textAlignment() == gfx::TextAlignment::Right) caretX = tr.maxX() - 2;
            canvas.fillRect(gfx::Rect(std::min(caretX, tr.maxX() - 2), y, 2, lineH), caretColor);
        }
    } else {
        double x = textOriginX();
        auto widthTo = [&](size_t displayed) {
            return m.widthOfText(std::u16string_view(shown).substr(0, std::min(displayed, shown.size())),
                                 font());
        };
        Range sel = selectedRange();
        size_t markedLength = gfx::unicode::utf16(marked_).size();
        size_t selStart = displayIndex(sel.location);
        if (editing_ && sel.length > 0) {
            double from = widthTo(selStart), to = widthTo(displayIndex(sel.location + sel.length));
            canvas.fillRect(gfx::Rect(x + from, y, to - from, lineH),
                            gfx::Color::rgba(0.26, 0.42, 0.95, 0.3));
        }
        // While editing, the whole string is drawn from its scrolled start and the clip cuts it;
        // otherwise it is given just the room from x to the right edge.
        if (editing_) {
            canvas.drawString(shown, {x, y}, font(), textColor());
        } else {
            canvas.drawStringInWidth(shown, {x, y}, tr.maxX() - x, font(), textColor());
        }
        if (markedLength > 0) {
            // The composition is underlined where it will go in.
            double from = widthTo(selStart), to = widthTo(selStart + markedLength);
            canvas.drawLine({x + from, y + lineH - 1}, {x + to, y + lineH - 1}, caretColor, 1.5);
        }
        if (editing_ && sel.length == 0) {
            double caretX = x + widthTo(displayIndex(caret_) + markedLength);
            canvas.fillRect(gfx::Rect(std::min(caretX, tr.maxX() - 2), y, 2, lineH), caretColor);
        }
    }
    canvas.restore();
    if (clearButtonShown()) {
        gfx::Rect c = clearButtonRectForBounds(b);
        canvas.fillEllipse(c, gfx::Color::white(0.7));
        canvas.drawLine({c.minX() + 6, c.minY() + 6}, {c.maxX() - 6, c.maxY() - 6}, gfx::Color::whiteColor(),
                        1.5);
        canvas.drawLine({c.maxX() - 6, c.minY() + 6}, {c.minX() + 6, c.maxY() - 6}, gfx::Color::whiteColor(),
                        1.5);
    }
}

void TextField::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    // Where the touch ended is worked out before the base call, since code run from there may
    // change the text and with it whether the clear button is shown.
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    // Six more on each side makes the 19-point button a 31-point target.
    bool onClear =
        inside && clearButtonShown() &&
        clearButtonRectForBounds(bounds()).insetBy(-6, -6).contains(touches.front()->locationInView(this));
    Control::touchesEndedWithEvent(touches, event);
    if (!inside || !isEnabled()) return;
    if (onClear) {
        // Clearing a field that is not being edited starts editing first; if that is refused, the
        // text stays.
        if (!editing_ && !becomeFirstResponder()) return;
        clearText();
        return;
    }
    if (editing_) {
        size_t at = characterIndexAtPoint(touches.front()->locationInView(this));
        moveCaretTo(at, false);
        return;
    }
    becomeFirstResponder();
}

}  // namespace ui
