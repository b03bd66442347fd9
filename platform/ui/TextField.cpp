#include "ui/TextField.h"

#include <algorithm>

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

void TextField::setSecureTextEntry(bool on) {
    secure_ = on;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
}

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
    if (clearsOnBeginEditing_) text_.clear();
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
    bool resigns = hasActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
    sendActionsForControlEvents(ControlEvents::EditingDidEndOnExit);
    if (resigns) resignFirstResponder();
}

void TextField::clearText() {
    auto d = delegate();
    if (d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvents::EditingChanged);
}

gfx::Rect TextField::clearButtonRectForBounds(const gfx::Rect& b) const {
    double right = b.maxX() - kSidePadding;
    if (rightView_ && modeShows(rightViewMode_)) right -= rightView_->frame().width();
    return gfx::Rect(right - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize,
                     kClearButtonSize);
}

gfx::Rect TextField::textRectForBounds(const gfx::Rect& b) const {
    double left = b.minX() + (borderStyle_ == TextBorderStyle::None ? 0 : kSidePadding);
    double right = b.maxX() - (borderStyle_ == TextBorderStyle::None ? 0 : kSidePadding);
    if (leftView_ && modeShows(leftViewMode_)) left = std::max(left, b.minX() + leftView_->frame().width());
    if (rightView_ && modeShows(rightViewMode_))
        right = std::min(right, b.maxX() - rightView_->frame().width());
    if (clearButtonShown()) right = std::min(right, clearButtonRectForBounds(b).minX() - 2);
    return gfx::Rect(left, b.minY(), std::max(0.0, right - left), b.height());
}

std::u16string TextField::displayedText() const {
    std::u16string units = gfx::unicode::utf16(text_);
    if (!secure_) return units;
    size_t characters = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        if (!gfx::unicode::isLowSurrogate(units[i])) ++characters;
    }
    return std::u16string(characters, u'\u25CF');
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
    bool placeholder = shown.empty();
    std::u16string drawn = placeholder ? gfx::unicode::utf16(placeholder_) : shown;
    auto& m = gfx::TextMeasurer::shared();
    double w = std::min(m.widthOfText(drawn, font()), tr.width());
    double x = tr.minX();
    if (textAlignment() == gfx::TextAlignment::Center) x = tr.midX() - w / 2;
    if (textAlignment() == gfx::TextAlignment::Right) x = tr.maxX() - w;
    canvas.save();
    canvas.clipToRect(tr);
    canvas.drawStringInWidth(drawn, {x, y}, tr.width(), font(),
                             placeholder ? gfx::Color::white(0.7) : textColor());
    if (editing_) {
        double caretX = placeholder ? x : x + w;
        if (placeholder && textAlignment() == gfx::TextAlignment::Center) caretX = tr.midX();
        canvas.fillRect(gfx::Rect(std::min(caretX, tr.maxX() - 2), y, 2, lineH),
                        gfx::Color::rgb255(66, 107, 242));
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

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    bool onClear =
        inside && clearButtonShown() &&
        clearButtonRectForBounds(bounds()).insetBy(-6, -6).contains(touches.front()->locationInView(this));
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled()) return;
    if (onClear && editing_) {
        clearText();
        return;
    }
    becomeFirstResponder();
}

}  // namespace ui
