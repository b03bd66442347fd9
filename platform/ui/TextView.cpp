#include "ui/TextView.h"

#include <algorithm>

#include "foundation/NotificationCenter.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"
#include "ui/KeyboardPanel.h"

namespace ui {

TextView::TextView(const gfx::Rect& frame) : ScrollView(frame) {
    setBackgroundColor(gfx::Color::whiteColor());
    setAlwaysBounceVertical(true);
}

TextView::~TextView() = default;

void TextView::setDelegate(const std::weak_ptr<TextViewDelegate>& delegate) {
    textDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    updateContentSize();
}

void TextView::setFont(const gfx::Font& font) {
    font_ = font;
    updateContentSize();
}

void TextView::setTextColor(gfx::Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void TextView::setFrame(const gfx::Rect& frame) {
    ScrollView::setFrame(frame);
    updateContentSize();
}

void TextView::updateContentSize() {
    double width = std::max(0.0, bounds().width() - 2 * kInset);
    gfx::Size s =
        gfx::TextMeasurer::shared().sizeOfText(text_, font_, {width, 1e7}, gfx::LineBreakMode::WordWrap);
    double lines = s.height + (editing_ ? font_.lineHeight() : 0);
    setContentSize({bounds().width(), lines + 2 * kInset});
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto d = delegate();
    if (d && !d->textViewShouldBeginEditing(*this)) return false;
    {
        KeyboardPanel::Transfer transfer;
        if (!Responder::becomeFirstResponder()) return false;
    }
    editing_ = true;
    if (d) d->textViewDidBeginEditing(*this);
    fnd::NotificationCenter::defaultCenter().post("UITextViewTextDidBeginEditingNotification",
                                                  sharedAs<TextView>());
    KeyboardPanel::show();
    updateContentSize();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto d = delegate();
    if (d && !d->textViewShouldEndEditing(*this)) return false;
    if (!Responder::resignFirstResponder()) return false;
    editing_ = false;
    if (d) d->textViewDidEndEditing(*this);
    fnd::NotificationCenter::defaultCenter().post("UITextViewTextDidEndEditingNotification",
                                                  sharedAs<TextView>());
    if (!KeyboardPanel::transferring()) KeyboardPanel::hide();
    updateContentSize();
    return true;
}

bool TextView::replace(Range range, const std::string& replacement) {
    std::u16string units = gfx::unicode::utf16(text_);
    if (range.location > units.size()) return false;
    range.length = std::min(range.length, units.size() - range.location);
    auto d = delegate();
    if (d && !d->textViewShouldChangeTextInRange(*this, range, replacement)) return false;
    units.replace(range.location, range.length, gfx::unicode::utf16(replacement));
    text_ = gfx::unicode::utf8(units);
    updateContentSize();
    if (d) d->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification",
                                                  sharedAs<TextView>());
    return true;
}

void TextView::insertText(const std::string& utf8) {
    if (!editing_ || utf8.empty()) return;
    replace({gfx::unicode::utf16(text_).size(), 0}, utf8);
}

void TextView::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    std::u16string units = gfx::unicode::utf16(text_);
    size_t n = 1;
    if (units.size() >= 2 && gfx::unicode::isLowSurrogate(units.back()) &&
        gfx::unicode::isHighSurrogate(units[units.size() - 2])) {
        n = 2;
    }
    replace({units.size() - n, n}, "");
}

void TextView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect area(kInset, kInset, std::max(0.0, bounds().width() - 2 * kInset), contentSize().height);
    gfx::Size used =
        canvas.drawTextInRect(text_, area, font_, textColor_, alignment_, gfx::LineBreakMode::WordWrap, 0);
    if (editing_) {
        auto lines = gfx::TextMeasurer::shared().layoutLines(gfx::unicode::utf16(text_), font_, area.width(),
                                                             gfx::LineBreakMode::WordWrap);
        double lastWidth = lines.empty() ? 0 : lines.back().width;
        double y = kInset + std::max(0.0, used.height - font_.lineHeight());
        if (!text_.empty() && text_.back() == '\n') {
            lastWidth = 0;
            y = kInset + used.height;
        }
        canvas.fillRect(gfx::Rect(kInset + lastWidth, y, 2, font_.lineHeight()),
                        gfx::Color::rgb255(66, 107, 242));
    }
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    (void)touches, (void)event;
    if (editable_ && !isDragging()) becomeFirstResponder();
}

}  // namespace ui
