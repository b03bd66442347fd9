/*
 * Finds web addresses in a text, draws them as coloured runs and turns a tap on one into a
 * delegate call or an opened URL. setText converts the text to UTF-16 and scans it; link ranges,
 * laid-out lines and hit tests all count in those units. Drawing and hit testing both start from
 * attributed(), so a touch is matched against the text as drawn. A touch keeps the index of its
 * link in highlighted_ from its beginning to its end or cancellation.
 */
#include "ui/RichTextView.h"

#include <algorithm>
#include <cmath>

#include "gfx/Canvas.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"
#include "ui/Application.h"
#include "ui/Touch.h"

namespace ui {

namespace {

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// `at` must not be past the text's end, or the subtraction would wrap round. The prefix must be in
// lower case, since only the text's side is folded.
bool startsWithNoCase(std::u16string_view text, size_t at, std::u16string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != prefix[i]) return false;
    return true;
}

// Characters that may stand inside an address.
bool addressCharacter(char16_t c) {
    // Only printable ASCII passes, so a space or a Chinese character right after an address ends
    // it.
    if (c <= u' ' || c >= 0x7F) return false;
    return c != u'"' && c != u'<' && c != u'>' && c != u'\\' && c != u'^' && c != u'`' && c != u'{' &&
           c != u'|' && c != u'}';
}

bool trailingPunctuation(char16_t c) {
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' ||
           c == u'\'' || c == u']';
}

bool wordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

std::vector<TextLink> HyperlinkScanner::scan(std::u16string_view text) {
    std::vector<TextLink> found;
    size_t i = 0;
    while (i < text.size()) {
        size_t prefix = 0;
        if (startsWithNoCase(text, i, u"https://"))
            prefix = 8;
        else if (startsWithNoCase(text, i, u"http://"))
            prefix = 7;
        else if (startsWithNoCase(text, i, u"www."))
            prefix = 4;
        // An address begins at a word's start, never inside one ("xwww.a.b" holds none).
        if (prefix == 0 || (i > 0 && wordCharacter(text[i - 1]))) {
            ++i;
            continue;
        }
        size_t end = i + prefix;
        while (end < text.size() && addressCharacter(text[end])) ++end;
        while (end > i + prefix && trailingPunctuation(text[end - 1])) --end;
        // A prefix with nothing usable after it is no link; the scan goes on behind it.
        if (end == i + prefix) {
            i = end;
            continue;
        }
        std::string url = gfx::unicode::utf8(text.substr(i, end - i));
        // The scheme is added to the URL alone, which lets a tap open it; the range still covers
        // just the characters in the text.
        if (prefix == 4) url = "http://" + url;
        found.push_back(TextLink{url, Range{i, end - i}, 0});
        i = end;
    }
    return found;
}

RichTextView::RichTextView(const gfx::Rect& frame) : View(frame) {}

double RichTextView::measureFrameHeightForText(const std::string& text, const gfx::Font& font, double width,
                                               const gfx::EdgeInsets& margins) {
    // Margins wider than the frame leave a width of 0, not a negative one.
    const double inner = std::max(0.0, width - margins.left - margins.right);
    const gfx::Size size = gfx::TextMeasurer::shared().sizeOfText(std::string_view(text), font, {inner, 0},
                                                                  gfx::LineBreakMode::WordWrap);
    return std::ceil(size.height + margins.top + margins.bottom);
}

void RichTextView::setText(std::string text) {
    text_ = std::move(text);
    units_ = gfx::unicode::utf16(text_);
    highlighted_ = -1;
    links_.clear();
    detectLinks();
    setNeedsDisplay();
}

void RichTextView::detectLinks() {
    links_ = HyperlinkScanner::scan(units_);
}

// Replaces the scanned links until the next setText, which scans afresh and drops these.
void RichTextView::setLinks(std::vector<TextLink> links) {
    links_ = std::move(links);
    // The index belongs to the old list and could point at a different link in the new one.
    highlighted_ = -1;
    setNeedsDisplay();
}

void RichTextView::setFont(const gfx::Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void RichTextView::setTextColor(gfx::Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void RichTextView::setLinkColor(gfx::Color color) {
    linkColor_ = color;
    setNeedsDisplay();
}

void RichTextView::setHighlightColor(gfx::Color color) {
    highlightColor_ = color;
    setNeedsDisplay();
}

void RichTextView::setEdgeInsets(const gfx::EdgeInsets& insets) {
    insets_ = insets;
    setNeedsDisplay();
}

gfx::AttributedText RichTextView::attributed() const {
    gfx::AttributedText out;
    out.text = units_;
    out.font = font_;
    out.color = textColor_;
    for (const auto& link : links_) {
        // Ranges from setLinks may not fit the text: one that starts past the end is skipped, a
        // longer one is cut. With 10 units, a range at 8 of length 5 colours 2.
        if (link.range.location >= units_.size()) continue;
        const size_t length = std::min(link.range.length, units_.size() - link.range.location);
        out.runs.push_back(gfx::TextRun{link.range.location, length, font_, linkColor_});
    }
    return out;
}

// Picks the line by height, then adds up character widths until they pass the point. With a left
// inset of 10 and characters 8 wide, x = 21 falls in the second, which covers 18 to 26. A point
// outside the lines' text gives npos.
size_t RichTextView::characterIndexAtPoint(gfx::Point p) const {
    const double width = std::max(0.0, bounds().width() - insets_.left - insets_.right);
    auto& measurer = gfx::TextMeasurer::shared();
    const auto lines = measurer.layoutLines(attributed(), width, gfx::LineBreakMode::WordWrap);
    const double lineHeight = measurer.lineHeight(font_);
    const double y = p.y - insets_.top;
    // A negative y has to be turned away before the cast to size_t below.
    if (lines.empty() || y < 0 || lineHeight <= 0) return std::u16string::npos;
    const size_t row = static_cast<size_t>(y / lineHeight);
    if (row >= lines.size()) return std::u16string::npos;
    const gfx::TextLine& line = lines[row];
    double x = insets_.left;
    if (p.x < x) return std::u16string::npos;
    const size_t end = std::min(units_.size(), line.start + line.length);
    for (size_t i = line.start; i < end;) {
        // A surrogate pair is measured as one character, so the index returned is that of its
        // first half.
        const size_t step = gfx::unicode::isHighSurrogate(units_[i]) && i + 1 < end ? 2 : 1;
        const double w = measurer.widthOfText(std::u16string_view(units_).substr(i, step), font_);
        if (p.x < x + w) return i;
        x += w;
        i += step;
    }
    return std::u16string::npos;
}

// The pointer leads into links_ and holds only until that list is replaced. Where ranges overlap,
// the earlier link in the list wins.
const TextLink* RichTextView::linkAtPoint(gfx::Point p) const {
    const size_t index = characterIndexAtPoint(p);
    if (index == std::u16string::npos) return nullptr;
    for (const auto& link : links_)
        if (index >= link.range.location && index < link.range.location + link.range.length) return &link;
    return nullptr;
}

const TextLink* RichTextView::highlightedLink() const {
    return highlighted_ >= 0 && static_cast<size_t>(highlighted_) < links_.size() ? &links_[highlighted_]
                                                                                  : nullptr;
}

void RichTextView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    const gfx::Rect area = bounds().inset(insets_);
    auto& measurer = gfx::TextMeasurer::shared();
    const gfx::AttributedText text = attributed();
    // Painted before the text so that the letters stay on top of the highlight.
    if (const TextLink* link = highlightedLink()) {
        const auto lines = measurer.layoutLines(text, area.width(), gfx::LineBreakMode::WordWrap);
        const double lineHeight = measurer.lineHeight(font_);
        const size_t from = link->range.location, to = link->range.location + link->range.length;
        for (size_t row = 0; row < lines.size(); ++row) {
            const size_t start = lines[row].start, end = start + lines[row].length;
            const size_t a = std::max(start, from), b = std::min(end, to);
            if (a >= b) continue;
            const std::u16string_view all(units_);
            const double x0 = measurer.widthOfText(all.substr(start, a - start), font_);
            const double x1 = measurer.widthOfText(all.substr(start, b - start), font_);
            canvas.fillRect(gfx::Rect(area.x() + x0, area.y() + row * lineHeight, x1 - x0, lineHeight),
                            highlightColor_);
        }
    }
    canvas.drawAttributedRuns(text, area, gfx::TextAlignment::Left, gfx::LineBreakMode::WordWrap, 0);
}

void RichTextView::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    highlighted_ = -1;
    if (!touches.empty())
        if (const TextLink* link = linkAtPoint(touches.front()->locationInView(this)))
            highlighted_ = static_cast<long>(link - links_.data());
    setNeedsDisplay();
    if (highlighted_ < 0) View::touchesBeganWithEvent(touches, event);
}

void RichTextView::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    // A touch that began on a link is kept here, and its highlight stays even when the finger
    // leaves the link; the end of the touch decides.
    if (highlighted_ < 0) View::touchesMovedWithEvent(touches, event);
}

void RichTextView::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    // Saved before the reset, as the comparison below needs the link the touch began on.
    const long began = highlighted_;
    highlighted_ = -1;
    setNeedsDisplay();
    if (began < 0) {
        View::touchesEndedWithEvent(touches, event);
        return;
    }
    if (touches.empty()) return;
    const TextLink* link = linkAtPoint(touches.front()->locationInView(this));
    // Lifting off the link, or on another one, is no tap.
    if (!link || link - links_.data() != began) return;
    // Copied because the delegate may set a new text or new links, which would destroy the one
    // pointed to.
    const TextLink tapped = *link;
    if (auto d = delegate()) {
        d->textViewLinkTapped(*this, tapped);
        return;
    }
    // Without a colon this is the whole URL, and the test for "://" below then fails, so nothing
    // is opened. Schemes other than http and https are left to a delegate.
    const std::string scheme = tapped.url.substr(0, tapped.url.find(':'));
    std::string lowered;
    for (char c : scheme) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if ((lowered == "http" || lowered == "https") && tapped.url.find("://") == scheme.size())
        Application::shared().openURL(tapped.url);
}

void RichTextView::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    // Read before the reset, so that a touch which never was on a link is still passed on.
    const bool had = highlighted_ >= 0;
    highlighted_ = -1;
    setNeedsDisplay();
    if (!had) View::touchesCancelledWithEvent(touches, event);
}

}  // namespace ui
