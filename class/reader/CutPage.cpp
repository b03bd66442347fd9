#include "reader/CutPage.h"

#include <climits>

#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"
#include "service/BreadcrumbScope.h"

namespace {

// Full-width marks that may hang past the end of a line rather than begin the next one.
bool isHangingMark(char16_t unit) {
    switch (unit) {
        case u'，':
        case u'。':
        case u'？':
        case u'！':
        case u'”':
        case u'：':
            return true;
        default:
            return false;
    }
}

void replaceAll(std::u16string& text, std::u16string_view tag) {
    std::u16string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(tag); at != std::u16string::npos; at = text.find(tag, from)) {
        out.append(text, from, at - from);
        out.push_back(u'\n');
        from = at + tag.size();
    }
    if (from == 0) return;
    out.append(text, from, std::u16string::npos);
    text = std::move(out);
}

}  // namespace

CutPage& CutPage::sharedCutPage() {
    static CutPage instance;
    return instance;
}

std::u16string CutPage::replacingLineBreakTags(std::u16string_view text) {
    std::u16string out(text);
    replaceAll(out, u"<br>");
    replaceAll(out, u"<br/>");
    return out;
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
    const size_t n = text.size();
    auto append = [&](size_t start, size_t length) { lines->emplace_back(int(start), int(length)); };
    size_t start = 0;
    double width = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t unit = text[i];
        if (unit == u'\n') {
            append(start, i - start);
            start = i + 1;
            width = 0;
            continue;
        }
        const bool pairTail =
            gfx::unicode::isLowSurrogate(unit) && i > 0 && gfx::unicode::isHighSurrogate(text[i - 1]);
        double w = 0;
        if (pairTail) {
            w = 0;
        } else if (gfx::unicode::isHighSurrogate(unit) && i + 1 < n &&
                   gfx::unicode::isLowSurrogate(text[i + 1])) {
            w = measurer.widthOfText(text.substr(i, 2), font);
        } else {
            w = measurer.widthOfCharacter(unit, font);
        }
        width += w;
        if (i == n - 1) {
            append(start, i - start + 1);
        } else if (width >= kLineWidth && i > start && !pairTail && !isHangingMark(unit)) {
            append(start, i - start);
            start = i;
            width = w;
        }
    }
    if (!lines->empty()) {
        const TurnLabelLineInfo& last = lines->back();
        if (text.substr(size_t(last.startIndex()), size_t(last.lineLength())) == u"\u3000\u3000")
            lines->pop_back();
    }
    return lines;
}
