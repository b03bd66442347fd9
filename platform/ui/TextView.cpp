#include "ui/TextView.h"

#include <algorithm>

#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"

namespace ui {

TextView::TextView(const gfx::Rect& frame)
    : ScrollView(frame),
      EditableText({"UITextViewTextDidBeginEditingNotification", "UITextViewTextDidEndEditingNotification",
                    "UITextViewTextDidChangeNotification"},
                   gfx::Font::systemFont(12)) {
    setBackgroundColor(gfx::Color::whiteColor());
    setAlwaysBounceVertical(true);
}

TextView::~TextView() = default;

void TextView::setDelegate(const std::weak_ptr<TextViewDelegate>& delegate) {
    textDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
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
        gfx::TextMeasurer::shared().sizeOfText(text_, font(), {width, 1e7}, gfx::LineBreakMode::WordWrap);
    double lines = s.height + (editing_ ? font().lineHeight() : 0);
    setContentSize({bounds().width(), lines + 2 * kInset});
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder() {
    return beginEditingText();
}

bool TextView::resignFirstResponder() {
    return endEditingText();
}

bool TextView::shouldBeginEditing() {
    auto d = delegate();
    return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::didBeginEditing() {
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

bool TextView::shouldEndEditing() {
    auto d = delegate();
    return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didEndEditing() {
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::shouldChangeText(Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->textViewShouldChangeTextInRange(*this, range, replacement);
}

void TextView::didChangeText() {
    updateContentSize();
    if (auto d = delegate()) d->textViewDidChange(*this);
}

void TextView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect area(kInset, kInset, std::max(0.0, bounds().width() - 2 * kInset), contentSize().height);
    gfx::Size used = canvas.drawTextInRect(text_, area, font(), textColor(), textAlignment(),
                                           gfx::LineBreakMode::WordWrap, 0);
    if (editing_) {
        auto lines = gfx::TextMeasurer::shared().layoutLines(gfx::unicode::utf16(text_), font(), area.width(),
                                                             gfx::LineBreakMode::WordWrap);
        double lastWidth = lines.empty() ? 0 : lines.back().width;
        double y = kInset + std::max(0.0, used.height - font().lineHeight());
        if (!text_.empty() && text_.back() == '\n') {
            lastWidth = 0;
            y = kInset + used.height;
        }
        canvas.fillRect(gfx::Rect(kInset + lastWidth, y, 2, font().lineHeight()),
                        gfx::Color::rgb255(66, 107, 242));
    }
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    (void)touches, (void)event;
    if (editable_ && !isDragging()) becomeFirstResponder();
}

}  // namespace ui
