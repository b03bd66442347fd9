#include "reader/CutPage.h"

#include <climits>
#include <cmath>

#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"
#include "service/BreadcrumbScope.h"

namespace {

// Full-width marks that may hang past the end of a line rather than begin the next one.
bool isHangingMark(char16_t unit) {
    return gfx::unicode::mayNotBeginLine(unit);
}

// Each "<br>" and each "<br/>" replaced by a newline, in one pass. The tags cannot overlap (each
// begins with '<' and holds no other), so one pass gives what replacing "<br>" first, then "<br/>", gives.
std::u16string replaceTags(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(u'<'); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
        size_t length = 0;
        if (text.compare(at, 4, u"<br>") == 0)
            length = 4;
        else if (text.compare(at, 5, u"<br/>") == 0)
            length = 5;
        if (length == 0) continue;
        out.append(text, from, at - from);
        out.push_back(u'\n');
        from = at + length;
        at = from - 1;
    }
    out.append(text, from, std::u16string_view::npos);
    return out;
}

// Adds to `width` the cached widths of the characters from i on that need nothing else, and gives the
// index of the first one that does, before adding it: a newline, a half of a surrogate pair, a
// character whose width is not cached, one after the line's first that would bring the width to the
// line's, or `last`. Kept apart from the loop that handles those, so that the sum stays in a register.
[[gnu::noinline]] size_t addPlainCharacters(const char16_t* text, size_t i, size_t last, size_t start,
                                            const gfx::TextMeasurer::FontWidths& widths, double& width) {
    double sum = width;
    for (; i < last; ++i) {
        const char16_t unit = text[i];
        if (unit == u'\n' || (unit & 0xF800) == 0xD800) break;
        const double w = widths.cached(unit);
        if (std::isnan(w)) [[unlikely]]
            break;
        const double next = sum + w;
        if (next >= CutPage::kLineWidth && i > start) break;
        sum = next;
    }
    width = sum;
    return i;
}

}  // namespace

CutPage& CutPage::sharedCutPage() {
    static CutPage instance;
    return instance;
}

std::u16string CutPage::replacingLineBreakTags(std::u16string_view text) {
    return replaceTags(text);
}

gfx::Font CutPage::lineFont() {
    long long size = fnd::Defaults::standard().integerForKey("FontSize");
    return gfx::Font::systemFont(size > 0 ? double(size) : kDefaultFontSize);
}

std::shared_ptr<TurnLabelLineArray> CutPage::resolveFromFunc(std::u16string_view text,
                                                             std::string fromFunc) const {
    BreadcrumbScope crumb("CutPage_resolve", std::move(fromFunc));
    std::u16string chapter = replacingLineBreakTags(text);
    return cutLines(chapter, lineFont());
}

std::shared_ptr<TurnLabelLineArray> CutPage::resolveFromFunc(std::string_view utf8,
                                                             std::string fromFunc) const {
    return resolveFromFunc(std::u16string_view(codec::utf16(utf8)), std::move(fromFunc));
}

std::shared_ptr<TurnLabelLineArray> CutPage::cutLines(std::u16string_view text, const gfx::Font& font) {
    auto lines = std::make_shared<TurnLabelLineArray>();
    // Indices are stored as int by the reading position and the bookmarks.
    if (text.empty() || text.size() > size_t(INT_MAX)) return lines;

    gfx::TextMeasurer& measurer = gfx::TextMeasurer::shared();
    // The font is looked up once. At the first character the cache lacks, every character it lacks
    // from there on is measured together, in one layout.
    gfx::TextMeasurer::FontWidths& widths = measurer.widthsOf(font);
    bool measuredRest = false;
    const size_t n = text.size();
    lines->reserve(n / 12 + 1);
    auto append = [&](size_t start, size_t length) { lines->emplace_back(int(start), int(length)); };
    size_t start = 0;
    double width = 0;
    for (size_t i = 0; i < n; ++i) {
        // Most characters need no more than their cached width added: they are taken here in a tight
        // loop, up to the first one that needs more (a newline, half of a pair, a width not cached yet,
        // the one that fills the line, or the text's last).
        i = addPlainCharacters(text.data(), i, n - 1, start, widths, width);
        const char16_t unit = text[i];
        if (unit == u'\n') {
            append(start, i - start);
            start = i + 1;
            width = 0;
            continue;
        }
        bool pairTail = false;
        double w;
        if (!gfx::unicode::isHighSurrogate(unit) && !gfx::unicode::isLowSurrogate(unit)) [[likely]] {
            w = widths.cached(unit);
            if (std::isnan(w)) [[unlikely]] {
                if (!measuredRest) {
                    measurer.measureMissing(text.substr(i), widths);
                    measuredRest = true;
                }
                w = widths.width(unit);
            }
        } else if (gfx::unicode::isLowSurrogate(unit) && i > 0 &&
                   gfx::unicode::isHighSurrogate(text[i - 1])) {
            pairTail = true;
            w = 0;
        } else if (gfx::unicode::isHighSurrogate(unit) && i + 1 < n &&
                   gfx::unicode::isLowSurrogate(text[i + 1])) {
            if (!measuredRest) {
                measurer.measureMissing(text.substr(i), widths);
                measuredRest = true;
            }
            size_t units;
            w = widths.width(gfx::unicode::characterAt(text, i, &units));
        } else {
            w = widths.width(0xFFFD);
        }
        width += w;
        if (i == n - 1) {
            append(start, i - start + 1);
        } else if (width >= kLineWidth && i > start && !pairTail) {
            if (!isHangingMark(unit)) {
                append(start, i - start);
                start = i;
                width = w;
            } else if (width > kRoomToEdge) {
                // The mark would cross the screen's edge: the character ahead of the marks (a pair
                // whole) goes down with them, unless it is the line's first; then the mark begins the
                // next line.
                size_t back = i - 1;
                while (back > start && isHangingMark(text[back])) --back;
                if (back > start && gfx::unicode::isLowSurrogate(text[back]) &&
                    gfx::unicode::isHighSurrogate(text[back - 1]))
                    --back;
                if (back == start) back = i;
                append(start, back - start);
                width = 0;
                for (size_t k = back; k <= i;) {
                    size_t units;
                    const char32_t c = gfx::unicode::characterAt(text, k, &units);
                    width += widths.width(c);
                    k += units;
                }
                start = back;
            }
        }
    }
    if (!lines->empty()) {
        const TurnLabelLineInfo& last = lines->back();
        if (text.substr(size_t(last.startIndex()), size_t(last.lineLength())) == u"\u3000\u3000")
            lines->pop_back();
    }
    return lines;
}
