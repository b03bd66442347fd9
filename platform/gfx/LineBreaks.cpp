#include "gfx/LineBreaks.h"

#include <pango/pango.h>

#include <string>

#include "gfx/Unicode.h"

namespace gfx {

void lineBreaks(std::u16string_view text, std::vector<char>& breaks) {
    breaks.assign(text.size(), 0);
    if (text.size() < 2) return;
    // The text library reads UTF-8 and answers per character: each character's first code unit is kept
    // to map its answer back. A NUL is read as U+FFFD, one character all the same, as UTF-8 text ends at it.
    thread_local std::string utf8;
    thread_local std::vector<size_t> unitOf;
    thread_local std::vector<PangoLogAttr> attrs;
    utf8.clear();
    unitOf.clear();
    for (size_t i = 0; i < text.size();) {
        size_t units;
        const char32_t c = unicode::characterAt(text, i, &units);
        unitOf.push_back(i);
        unicode::appendUtf8(utf8, c == 0 ? char32_t(0xFFFD) : c);
        i += units;
    }
    attrs.assign(unitOf.size() + 1, PangoLogAttr{});
    static PangoLanguage* const chinese = pango_language_from_string("zh-cn");
    pango_get_log_attrs(utf8.data(), int(utf8.size()), -1, chinese, attrs.data(), int(attrs.size()));
    for (size_t k = 1; k < unitOf.size(); ++k) breaks[unitOf[k]] = attrs[k].is_line_break ? 1 : 0;
}

void LineBreakFinder::reset(std::u16string_view paragraph) {
    text_ = paragraph;
    known_.assign(paragraph.size(), -1);
}

bool LineBreakFinder::mayBreakBefore(size_t k) {
    if (k >= text_.size()) return true;
    if (k == 0) return false;
    if (alwaysBreaksBetween(text_[k - 1], text_[k])) return true;
    if (known_[k] < 0) {
        // The stretch from the ideograph pair before k to the one after it, each pair kept whole so that
        // the rules see at its edges what they see in the paragraph.
        size_t from = k - 1;
        while (from > 0 && !alwaysBreaksBetween(text_[from - 1], text_[from])) --from;
        if (from > 0) --from;
        size_t to = k + 1;
        while (to < text_.size() && !alwaysBreaksBetween(text_[to - 1], text_[to])) ++to;
        if (to < text_.size()) ++to;
        lineBreaks(text_.substr(from, to - from), window_);
        // The first place of a stretch is the text's start to the rules; what it is in the paragraph is
        // known without them (a pair of ideographs) or at the paragraph's start.
        for (size_t j = from + 1; j < to; ++j) known_[j] = window_[j - from];
    }
    return known_[k] != 0;
}

}  // namespace gfx
