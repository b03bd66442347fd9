#include "gfx/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/PangoTextMeasurer.h"
#include "gfx/Unicode.h"

namespace gfx {

namespace {

std::shared_ptr<TextMeasurer>& sharedSlot() {
    static std::shared_ptr<TextMeasurer> slot;
    return slot;
}

constexpr char16_t kEllipsis = u'\u2026';

bool isSpace(char16_t u) {
    return u == u' ' || u == u'\t' || u == 0x3000;
}

}  // namespace

bool TextMeasurer::FontWidths::has(char32_t character) const {
    if (character < 0x10000) {
        const double* page = pages_[character >> 8].get();
        return page != nullptr && !std::isnan(page[character & 0xFF]);
    }
    return others_.count(character) != 0;
}

void TextMeasurer::FontWidths::store(char32_t character, double width) {
    if (character < 0x10000) {
        auto& page = pages_[character >> 8];
        if (!page) {
            page = std::make_unique<double[]>(256);
            std::fill(page.get(), page.get() + 256, std::numeric_limits<double>::quiet_NaN());
        }
        // A measurer that answered NaN would be asked again and again; keep it as 0.
        page[character & 0xFF] = std::isnan(width) ? 0 : width;
    } else {
        others_[character] = width;
    }
}

double TextMeasurer::FontWidths::measureMissing(char32_t character) {
    if (character >= 0x10000) {
        auto found = others_.find(character);
        if (found != others_.end()) return found->second;
    }
    const double w = owner_.measureCharacter(character, font_);
    store(character, w);
    return w;
}

TextMeasurer::FontWidths& TextMeasurer::widthsOf(const Font& font) {
    if (lastFont_ < cache_.size() && cache_[lastFont_]->font_ == font) return *cache_[lastFont_];
    auto it = std::find_if(cache_.begin(), cache_.end(), [&](const auto& c) { return c->font_ == font; });
    if (it == cache_.end()) {
        cache_.push_back(std::unique_ptr<FontWidths>(new FontWidths(*this, font)));
        it = cache_.end() - 1;
    }
    lastFont_ = size_t(it - cache_.begin());
    return **it;
}

void TextMeasurer::measureMissing(std::u16string_view text, FontWidths& widths) {
    std::vector<char32_t> missing;
    for (size_t i = 0; i < text.size();) {
        size_t units;
        const char32_t c = unicode::characterAt(text, i, &units);
        i += units;
        if (c == u'\n' || widths.has(c)) continue;
        // Kept as measured below (NaN-free), so each character is listed once.
        widths.store(c, 0);
        missing.push_back(c);
    }
    if (missing.empty()) return;
    std::vector<double> measured;
    measureCharacters(missing, widths.font_, measured);
    for (size_t k = 0; k < missing.size(); ++k)
        widths.store(missing[k],
                     k < measured.size() ? measured[k] : measureCharacter(missing[k], widths.font_));
}

void TextMeasurer::measureCharacters(const std::vector<char32_t>& characters, const Font& font,
                                     std::vector<double>& widths) {
    widths.clear();
    widths.reserve(characters.size());
    for (char32_t c : characters) widths.push_back(measureCharacter(c, font));
}

double TextMeasurer::cachedWidth(char32_t character, const Font& font) {
    return widthsOf(font).width(character);
}

double TextMeasurer::widthOfCharacter(char16_t unit, const Font& font) {
    if (unit == u'\n') return 0;
    if (unicode::isHighSurrogate(unit) || unicode::isLowSurrogate(unit)) return cachedWidth(0xFFFD, font);
    return cachedWidth(unit, font);
}

double TextMeasurer::widthOfText(std::u16string_view text, const Font& font) {
    double sum = 0;
    for (size_t i = 0; i < text.size();) {
        size_t units;
        char32_t c = unicode::characterAt(text, i, &units);
        if (c != u'\n') sum += cachedWidth(c, font);
        i += units;
    }
    return sum;
}

std::vector<TextLine> TextMeasurer::layoutLines(std::u16string_view text, const Font& font, double width,
                                                LineBreakMode mode, int maxLines) {
    return layout(
        text, [&](size_t) -> const Font& { return font; }, width, mode, maxLines);
}

std::vector<TextLine> TextMeasurer::layoutLines(const AttributedText& text, double width, LineBreakMode mode,
                                                int maxLines) {
    return layout(
        text.text, [&](size_t i) -> const Font& { return fontAt(text, i); }, width, mode, maxLines);
}

const Font& TextMeasurer::fontAt(const AttributedText& text, size_t index) {
    for (auto it = text.runs.rbegin(); it != text.runs.rend(); ++it) {
        if (index >= it->location && index - it->location < it->length) return it->font;
    }
    return text.font;
}

std::vector<TextLine> TextMeasurer::layout(std::u16string_view text, const FontAt& fontAt, double width,
                                           LineBreakMode mode, int maxLines) {
    std::vector<TextLine> lines;
    if (width <= 0) width = std::numeric_limits<double>::infinity();
    const bool byCharacter = mode == LineBreakMode::CharacterWrap;
    auto widthAt = [&](size_t i, size_t* units) {
        return cachedWidth(unicode::characterAt(text, i, units), fontAt(i));
    };
    auto sum = [&](size_t from, size_t to) {
        double total = 0;
        for (size_t k = from; k < to;) {
            size_t u;
            if (text[k] != u'\n')
                total += widthAt(k, &u);
            else
                u = 1;
            k += u;
        }
        return total;
    };
    // Where each line's paragraph ends, so that a last line can run on to it.
    std::vector<size_t> paragraphEnds;
    bool overflow = false;
    size_t paragraphStart = 0;
    while (paragraphStart <= text.size()) {
        size_t paragraphEnd = text.find(u'\n', paragraphStart);
        if (paragraphEnd == std::u16string_view::npos) paragraphEnd = text.size();
        size_t start = paragraphStart;
        double lineWidth = 0;
        size_t breakAt = std::u16string_view::npos;  // the last word boundary inside the current line
        double widthAtBreak = 0;
        auto closeLine = [&](size_t end, double w, size_t next) {
            lines.push_back({start, end - start, w, false, {}});
            paragraphEnds.push_back(paragraphEnd);
            start = next;
        };
        for (size_t i = paragraphStart; i < paragraphEnd;) {
            size_t units;
            double w = widthAt(i, &units);
            if (!byCharacter && i > start) {
                size_t prev = i - 1, prevUnits;
                if (unicode::isLowSurrogate(text[prev]) && prev > start) --prev;
                char32_t p = unicode::characterAt(text, prev, &prevUnits);
                char32_t c = unicode::characterAt(text, i, &prevUnits);
                // A mark that a line of Chinese text may not begin with is no place to break before: the
                // character ahead of it goes to the next line with it.
                if (((isSpace(text[prev]) && !isSpace(text[i])) || unicode::isCJK(c) || unicode::isCJK(p)) &&
                    !unicode::mayNotBeginLine(c)) {
                    breakAt = i;
                    widthAtBreak = lineWidth;
                }
            }
            if (lineWidth + w > width && i > start) {
                if (!byCharacter && isSpace(text[i])) {
                    // Spaces at the edge hang off the line; the next line starts after them.
                    size_t j = i;
                    while (j < paragraphEnd && isSpace(text[j])) ++j;
                    closeLine(i, lineWidth, j);
                    i = j;
                    lineWidth = 0;
                    breakAt = std::u16string_view::npos;
                    continue;
                }
                if (!byCharacter && breakAt != std::u16string_view::npos && breakAt > start) {
                    size_t end = breakAt;
                    while (end > start && isSpace(text[end - 1])) --end;
                    closeLine(end, std::min(widthAtBreak, sum(start, end)), breakAt);
                    lineWidth = sum(start, i);
                } else {
                    closeLine(i, lineWidth, i);
                    lineWidth = 0;
                }
                breakAt = std::u16string_view::npos;
                continue;  // character i is looked at again as part of the new line
            }
            lineWidth += w;
            i += units;
        }
        closeLine(paragraphEnd, lineWidth, paragraphEnd);
        if (maxLines > 0 && int(lines.size()) > maxLines) {
            overflow = true;
            break;
        }
        paragraphStart = paragraphEnd + 1;
    }
    if (!overflow) return lines;

    lines.resize(maxLines);
    TextLine& last = lines.back();
    const size_t s = last.start, e = paragraphEnds[maxLines - 1];
    last.length = e - s;
    const double full = sum(s, e);
    const bool truncating = mode == LineBreakMode::TailTruncation || mode == LineBreakMode::HeadTruncation ||
                            mode == LineBreakMode::MiddleTruncation;
    if (!truncating) {
        last.width = std::min(full, width);
        return lines;
    }
    const Font& lineFont = fontAt(s);
    const double budget = width - cachedWidth(kEllipsis, lineFont);
    auto takeFront = [&](double limit, size_t from, size_t to, double* used) {
        size_t k = from;
        *used = 0;
        while (k < to) {
            size_t u;
            double w = widthAt(k, &u);
            if (*used + w > limit) break;
            *used += w;
            k += u;
        }
        return k;
    };
    auto takeBack = [&](double limit, size_t from, size_t to, double* used) {
        size_t k = to;
        *used = 0;
        while (k > from) {
            size_t b = k - 1, u;
            if (unicode::isLowSurrogate(text[b]) && b > from && unicode::isHighSurrogate(text[b - 1])) --b;
            double w = widthAt(b, &u);
            if (*used + w > limit) break;
            *used += w;
            k = b;
        }
        return k;
    };
    std::u16string shown;
    double front = 0, back = 0;
    if (mode == LineBreakMode::TailTruncation || full <= budget) {
        size_t k = takeFront(budget, s, e, &front);
        shown.assign(text.substr(s, k - s));
        shown += kEllipsis;
    } else if (mode == LineBreakMode::HeadTruncation) {
        size_t k = takeBack(budget, s, e, &back);
        shown = kEllipsis;
        shown.append(text.substr(k, e - k));
    } else {
        size_t f = takeFront(budget / 2, s, e, &front);
        size_t k = takeBack(budget - front, f, e, &back);
        shown.assign(text.substr(s, f - s));
        shown += kEllipsis;
        shown.append(text.substr(k, e - k));
    }
    last.truncated = true;
    last.width = front + back + cachedWidth(kEllipsis, lineFont);
    last.truncatedText = std::move(shown);
    return lines;
}

Size TextMeasurer::sizeOfText(std::u16string_view text, const Font& font, Size constraint,
                              LineBreakMode mode) {
    if (text.empty()) return {0, 0};
    double lh = lineHeight(font);
    int maxLines = 0;
    if (constraint.height > 0 && lh > 0)
        maxLines = std::max(1, int(std::floor(constraint.height / lh + 1e-9)));
    auto lines = layoutLines(text, font, constraint.width, mode, maxLines);
    double w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    if (constraint.width > 0) w = std::min(w, constraint.width);
    return {w, lh * double(lines.size())};
}

Size TextMeasurer::sizeOfText(std::string_view utf8, const Font& font, Size constraint, LineBreakMode mode) {
    return sizeOfText(unicode::utf16(utf8), font, constraint, mode);
}

Size TextMeasurer::sizeOfText(std::u16string_view text, const Font& font) {
    if (text.empty()) return {0, 0};
    return {widthOfText(text, font), lineHeight(font)};
}

Size TextMeasurer::sizeOfText(std::string_view utf8, const Font& font) {
    return sizeOfText(unicode::utf16(utf8), font);
}

TextMeasurer& TextMeasurer::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<PangoTextMeasurer>();
    return *slot;
}

std::shared_ptr<TextMeasurer> TextMeasurer::sharedPointer() {
    shared();
    return sharedSlot();
}

void TextMeasurer::setShared(std::shared_ptr<TextMeasurer> measurer) {
    sharedSlot() = std::move(measurer);
}

}  // namespace gfx
