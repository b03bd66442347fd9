/*
 * Edits and draws wrapped text inside a ScrollView, with EditableText holding the text, caret,
 * selection and composition. Text changes come back through didChangeText, which resizes the
 * content, scrolls to the caret and tells the delegate. Drawing, hit testing and caret placement
 * each lay the text out anew with the same font, width and word wrap, and they agree only while
 * those stay the same in all of them.
 */
#include "ui/TextView.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// One object serves both roles: textDelegate_ answers the text questions and the base gets the
// same object for scroll events. Going through lock means an expired or empty delegate leaves the
// base with none.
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
    // While editing there is one extra line of height, as a caret after a final line break is
    // drawn in a row below the laid out lines. Three lines of 15 give 45, or 60 while editing,
    // plus the insets.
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
    // The size comes first because scrolling is limited by it; the delegate hears last, when both
    // are settled.
    updateContentSize();
    scrollCaretToVisible();
    if (auto d = delegate()) d->textViewDidChange(*this);
}

size_t TextView::lineStart(const std::u16string& units, size_t caret) const {
    // Searching from caret - 1 finds a break just before the caret; at 0 that would wrap round,
    // hence the test. In "ab\ncd" caret 4 gives 3 and caret 2 gives 0. Places where a long line
    // wraps do not count, only breaks in the text.
    size_t nl = caret == 0 ? std::u16string::npos : units.rfind(u'\n', caret - 1);
    return nl == std::u16string::npos ? 0 : nl + 1;
}

size_t TextView::lineEnd(const std::u16string& units, size_t caret) const {
    size_t nl = units.find(u'\n', caret);
    return nl == std::u16string::npos ? units.size() : nl;
}

std::u16string TextView::shownText() const {
    std::u16string units = gfx::unicode::utf16(text_);
    if (!marked_.empty()) units.insert(selectedRange().location, gfx::unicode::utf16(marked_));
    return units;
}

namespace {

// Where an index of the text falls among wrapped lines: the line's number and the x inside it.
struct Spot {
    size_t line = 0;
    double x = 0;
};

Spot spotOf(const std::vector<gfx::TextLine>& lines, const std::u16string& text, size_t index,
            const gfx::Font& font) {
    Spot s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (index >= lines[i].start) s.line = i;
    }
    if (lines.empty()) return s;
    const auto& l = lines[s.line];
    size_t from = l.start, to = std::min(index, l.start + l.length);
    std::u16string_view part = std::u16string_view(text).substr(from, to > from ? to - from : 0);
    while (!part.empty() && part.back() == u'\n') part.remove_suffix(1);
    s.x = gfx::TextMeasurer::shared().widthOfText(part, font);
    return s;
}

}  // namespace

size_t TextView::characterIndexAtPoint(gfx::Point p) const {
    std::u16string units = gfx::unicode::utf16(text_);
    double width = std::max(0.0, bounds().width() - 2 * kInset);
    auto lines = gfx::TextMeasurer::shared().layoutLines(units, font(), width, gfx::LineBreakMode::WordWrap);
    if (lines.empty()) return 0;
    long row = long((p.y - kInset) / font().lineHeight());
    // A tap above or below the text counts for the first or last line. With a line height of 15, a
    // tap 40 below the inset gives row 2.
    row = std::clamp(row, 0L, long(lines.size()) - 1);
    const auto& l = lines[size_t(row)];
    // Trailing breaks are left out, so a tap to the right of a line puts the caret before its
    // break and not on the next line.
    size_t end = std::min(units.size(), l.start + l.length);
    while (end > l.start && units[end - 1] == u'\n') --end;
    size_t best = l.start;
    double bestDistance = 1e18;
    for (size_t i = l.start; i <= end; ++i) {
        if (i < units.size() && i > 0 && gfx::unicode::isLowSurrogate(units[i])) continue;
        double x = kInset + gfx::TextMeasurer::shared().widthOfText(
                                std::u16string_view(units).substr(l.start, i - l.start), font());
        if (std::abs(p.x - x) < bestDistance) {
            bestDistance = std::abs(p.x - x);
            best = i;
        }
    }
    return best;
}

void TextView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect area(kInset, kInset, std::max(0.0, bounds().width() - 2 * kInset), contentSize().height);
    std::u16string shown = shownText();
    double lineH = font().lineHeight();
    auto lines =
        gfx::TextMeasurer::shared().layoutLines(shown, font(), area.width(), gfx::LineBreakMode::WordWrap);
    Range sel = selectedRange();
    size_t markedLength = gfx::unicode::utf16(marked_).size();
    const gfx::Color caretColor = gfx::Color::rgb255(66, 107, 242);
    if (editing_ && sel.length > 0) {
        // The selection, line by line.
        Spot a = spotOf(lines, shown, sel.location, font()),
             b = spotOf(lines, shown, sel.location + sel.length, font());
        // The first line is filled from a.x, the last up to b.x and those between over their whole
        // width; the minimum of 2 keeps an empty line visible.
        for (size_t line = a.line; line <= b.line && line < lines.size(); ++line) {
            double from = line == a.line ? a.x : 0;
            double to = line == b.line ? b.x : lines[line].width;
            canvas.fillRect(gfx::Rect(kInset + from, kInset + line * lineH, std::max(2.0, to - from), lineH),
                            gfx::Color::rgba(0.26, 0.42, 0.95, 0.3));
        }
    }
    canvas.drawTextInRect(gfx::unicode::utf8(shown), area, font(), textColor(), textAlignment(),
                          gfx::LineBreakMode::WordWrap, 0);
    if (markedLength > 0) {
        Spot a = spotOf(lines, shown, sel.location, font()),
             b = spotOf(lines, shown, sel.location + markedLength, font());
        double y = kInset + (b.line + 1) * lineH - 1;
        canvas.drawLine({kInset + (a.line == b.line ? a.x : 0), y}, {kInset + b.x, y}, caretColor, 1.5);
    }
    if (editing_ && sel.length == 0) {
        size_t at = std::min(caret_, gfx::unicode::utf16(text_).size()) + markedLength;
        Spot s = spotOf(lines, shown, at, font());
        double y = kInset + s.line * lineH;
        // spotOf drops breaks when measuring, so after a final break it can put the caret at the
        // end of the line before; this moves it to the start of the row below.
        if (at > 0 && at == shown.size() && shown.back() == u'\n') {
            s.x = 0;
            y = kInset + lines.size() * lineH;
        }
        canvas.fillRect(gfx::Rect(kInset + s.x, y, 2, lineH), caretColor);
    }
}

void TextView::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    // The end of a drag is a scroll, not a tap, so it neither moves the caret nor starts editing.
    if (!editable_ || isDragging()) return;
    if (editing_ && !touches.empty()) {
        moveCaretTo(characterIndexAtPoint(touches.front()->locationInView(this)), false);
        scrollCaretToVisible();
        return;
    }
    becomeFirstResponder();
}

void TextView::editingStateDidChange() {
    updateContentSize();
    scrollCaretToVisible();
}

void TextView::pressEditKey(EditKey key, bool extendSelection) {
    EditableText::pressEditKey(key, extendSelection);
    scrollCaretToVisible();
}

void TextView::setMarkedText(const std::string& utf8) {
    EditableText::setMarkedText(utf8);
    updateContentSize();
    scrollCaretToVisible();
}

// Repeats the wrapping and the final-break rule of drawRect; the two must change together, or
// scrolling would aim at a place where the caret is not drawn.
gfx::Rect TextView::caretRect() const {
    const std::u16string shown = shownText();
    const double width = std::max(0.0, bounds().width() - 2 * kInset);
    const auto lines =
        gfx::TextMeasurer::shared().layoutLines(shown, font(), width, gfx::LineBreakMode::WordWrap);
    const size_t at =
        std::min(caret_, gfx::unicode::utf16(text_).size()) + gfx::unicode::utf16(marked_).size();
    Spot s = spotOf(lines, shown, at, font());
    double top = kInset + s.line * font().lineHeight();
    if (at > 0 && at == shown.size() && shown.back() == u'\n') {
        s.x = 0;
        top = kInset + lines.size() * font().lineHeight();
    }
    return gfx::Rect(kInset + s.x, top, 2, font().lineHeight());
}

void TextView::scrollCaretToVisible() {
    if (!editing_) return;
    const gfx::Rect caret = caretRect();
    const double visible = bounds().height();
    const double top = caret.y() - kInset, bottom = caret.y() + caret.height() + kInset;
    const double maxOffset = std::max(0.0, contentSize().height - visible);
    double y = contentOffset().y;
    if (bottom > y + visible) y = bottom - visible;
    // Checked second, so the top wins when the caret and its margins are taller than the view.
    // With 100 visible at offset 0 and a span of 110 to 145, y becomes 45, and the clamp then
    // holds it within the content.
    if (top < y) y = top;
    y = std::clamp(y, 0.0, maxOffset);
    if (y != contentOffset().y) setContentOffset({contentOffset().x, y});
}

}  // namespace ui
