/*
 * Turns text and fonts into widths, lines and sizes, asking the measurer's virtual functions only
 * for what its tables lack. A width query goes through widthsOf, which finds or creates the font's
 * table, and that table measures and stores a missing character. layout sums these widths to cut
 * paragraphs into lines, and the constrained sizeOfText reduces the lines to a box. kept writes
 * the tables out as bytes; takeKept reads them into kept_, from which widthsOf fills a font's
 * table on creating it. A table that already exists gets nothing from kept_, so takeKept belongs
 * before the first measurement.
 */
#include "gfx/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "gfx/LineBreaks.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Unicode.h"

namespace gfx {

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// use it too. The slot stays empty until shared() or setShared fills it.
std::shared_ptr<TextMeasurer>& sharedSlot() {
    static std::shared_ptr<TextMeasurer> slot;
    return slot;
}

constexpr char16_t kEllipsis = u'\u2026';

// The units that layout lets hang off a line's edge: space, tab and the ideographic space U+3000.
// All are single code units, so callers can step over them one index at a time.
bool isSpace(char16_t u) {
    return u == u' ' || u == u'\t' || u == 0x3000;
}

}  // namespace

// NaN in a page marks a width not measured yet, and a null page means none of its 256 characters
// has been.
bool TextMeasurer::FontWidths::has(char32_t character) const {
    if (character < 0x10000) {
        const double* page = pages_[character >> 8].get();
        return page != nullptr && !std::isnan(page[character & 0xFF]);
    }
    return others_.count(character) != 0;
}

// The high byte of the character picks the page and the low byte the slot: U+4E2D is slot 0x2D of
// page 0x4E. A new page must be filled with NaN, since zeros would pass for measured widths.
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

// Called by width() when cached() gives NaN. For characters from U+10000 up it does so even when
// the width is known, so the map is searched here before anything is measured.
double TextMeasurer::FontWidths::measureMissing(char32_t character) {
    if (character >= 0x10000) {
        auto found = others_.find(character);
        if (found != others_.end()) return found->second;
    }
    owner_.measured_ = true;
    const double w = owner_.measureCharacter(character, font_);
    store(character, w);
    return w;
}

// Tries the font of the previous call first, so a run of text in one font costs one comparison a
// call. The tables are held by pointer, so a returned reference survives the growth of cache_ and
// ends only with clearCache.
TextMeasurer::FontWidths& TextMeasurer::widthsOf(const Font& font) {
    if (lastFont_ < cache_.size() && cache_[lastFont_]->font_ == font) return *cache_[lastFont_];
    auto it = std::find_if(cache_.begin(), cache_.end(), [&](const auto& c) { return c->font_ == font; });
    if (it == cache_.end()) {
        cache_.push_back(std::unique_ptr<FontWidths>(new FontWidths(*this, font)));
        it = cache_.end() - 1;
        // Widths kept from an earlier run come in now, all at once.
        for (auto& k : kept_) {
            if (!k.matches(font)) continue;
            for (const auto& [character, width] : k.widths) (*it)->store(character, width);
            // Only the widths are emptied, as the table holds them now; the entry stays because
            // keptMetrics still looks up the font's line metrics in it.
            k.widths = {};
            break;
        }
    }
    lastFont_ = size_t(it - cache_.begin());
    return **it;
}

// Works in two passes: collect the distinct characters the table lacks, then measure them in one
// measureCharacters call. Newlines are left out because the measuring functions must not be given
// one.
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
    measured_ = true;
    std::vector<double> measured;
    measureCharacters(missing, widths.font_, measured);
    // Overwrites the placeholder zeros with the real widths. Should an override return fewer
    // widths than characters, the rest are measured one by one, so that no placeholder is left
    // standing as a width.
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

// Looks the table up again for each character, which the lastFont_ shortcut in widthsOf keeps
// cheap while the font stays the same.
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
    // The lambda names its return type because a plain one would return a copy of the font,
    // leaving FontAt's reference bound to a temporary.
    return layout(
        text, [&](size_t) -> const Font& { return font; }, width, mode, maxLines);
}

std::vector<TextLine> TextMeasurer::layoutLines(const AttributedText& text, double width, LineBreakMode mode,
                                                int maxLines) {
    return layout(
        text.text, [&](size_t i) -> const Font& { return fontAt(text, i); }, width, mode, maxLines);
}

// Searches the runs backwards so that the last one covering the index wins. The comparison index -
// location < length avoids a sum that could overflow; a run at 3 of length 2 covers 3 and 4.
const Font& TextMeasurer::fontAt(const AttributedText& text, size_t index) {
    for (auto it = text.runs.rbegin(); it != text.runs.rend(); ++it) {
        if (index >= it->location && index - it->location < it->length) return it->font;
    }
    return text.font;
}

// Takes one paragraph at a time, adding characters until one does not fit and then choosing where
// the line ends. Only when more than maxLines lines result is the last line kept rebuilt, from its
// start to the end of its paragraph. Every width comes from cachedWidth in the character's own
// font, so a line's width agrees with widthOfText for the same characters and font.
std::vector<TextLine> TextMeasurer::layout(std::u16string_view text, const FontAt& fontAt, double width,
                                           LineBreakMode mode, int maxLines) {
    std::vector<TextLine> lines;
    // With an infinite width the overflow test below is never true, so lines end only at newlines.
    if (width <= 0) width = std::numeric_limits<double>::infinity();
    const bool byCharacter = mode == LineBreakMode::CharacterWrap;
    auto widthAt = [&](size_t i, size_t* units) {
        return cachedWidth(unicode::characterAt(text, i, units), fontAt(i));
    };
    // Adds up the range afresh, used when a line ends before the character reached and the running
    // lineWidth no longer applies. Newlines count 0 and are stepped over by hand, as they must not
    // reach cachedWidth.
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
    LineBreakFinder breaks;
    bool overflow = false;
    size_t paragraphStart = 0;
    // The test is <= so that empty text gives one empty line and a text ending in a newline gets
    // an empty line after it: "a\n" makes two lines.
    while (paragraphStart <= text.size()) {
        size_t paragraphEnd = text.find(u'\n', paragraphStart);
        if (paragraphEnd == std::u16string_view::npos) paragraphEnd = text.size();
        size_t start = paragraphStart;
        double lineWidth = 0;
        // Where the paragraph's lines may begin, asked only where a line ends.
        breaks.reset(text.substr(paragraphStart, paragraphEnd - paragraphStart));
        // The finder was given the paragraph alone, so text indices are shifted to count from its
        // start.
        auto mayBreakBefore = [&](size_t k) { return breaks.mayBreakBefore(k - paragraphStart); };
        // Records the line from start to end and moves start to next. The units between end and
        // next, if any, are hanging spaces that belong to no line.
        auto closeLine = [&](size_t end, double w, size_t next) {
            lines.push_back({start, end - start, w, false, {}});
            paragraphEnds.push_back(paragraphEnd);
            start = next;
        };
        for (size_t i = paragraphStart; i < paragraphEnd;) {
            size_t units;
            double w = widthAt(i, &units);
            // The condition i > start lets the first character of a line stay even if it is wider
            // than the line. Without it such a character would close empty lines for ever.
            if (lineWidth + w > width && i > start) {
                if (!byCharacter) {
                    if (isSpace(text[i])) {
                        // Spaces at the edge hang off the line; the next line starts after them, unless
                        // what follows them may not begin a line.
                        size_t j = i;
                        while (j < paragraphEnd && isSpace(text[j])) ++j;
                        if (mayBreakBefore(j)) {
                            closeLine(i, lineWidth, j);
                            i = j;
                            lineWidth = 0;
                            continue;
                        }
                    }
                    // The line ends at the last place inside it where a line may begin, the spaces before
                    // that place hanging off it; what follows goes to the next line with character i.
                    size_t at = i;
                    while (at > start && !mayBreakBefore(at)) --at;
                    if (at > start) {
                        size_t end = at;
                        while (end > start && isSpace(text[end - 1])) --end;
                        closeLine(end, sum(start, end), at);
                        // start is already the new line's start here, since closeLine moved it, so
                        // this is the width of what was carried over: 1 for the c in "ab cd".
                        lineWidth = sum(start, i);
                        continue;  // character i is looked at again as part of the new line
                    }
                }
                // No place to break inside the line (or breaking by character): before character i.
                closeLine(i, lineWidth, i);
                lineWidth = 0;
                continue;
            }
            lineWidth += w;
            i += units;
        }
        // Closes the paragraph's remainder, which is the whole paragraph if nothing overflowed and
        // an empty line if the paragraph is empty.
        closeLine(paragraphEnd, lineWidth, paragraphEnd);
        // The limit is checked after a whole paragraph, so lines may hold several more than
        // maxLines by now; the resize below drops them. Exactly maxLines lines is no overflow and
        // leaves the last one as it is.
        if (maxLines > 0 && int(lines.size()) > maxLines) {
            overflow = true;
            break;
        }
        paragraphStart = paragraphEnd + 1;
    }
    if (!overflow) return lines;

    // From here on maxLines is at least 1, because overflow is set only then, so lines.back() and
    // paragraphEnds[maxLines - 1] exist.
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
    // Room left for text beside the ellipsis, which is measured in the font of the line's first
    // character. It can be negative on a very narrow line; then no text with positive width fits
    // and the ellipsis stands alone.
    const double budget = width - cachedWidth(kEllipsis, lineFont);
    // Takes whole characters from the front while they fit in limit, returning the index after the
    // last one taken and their total width in used.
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
    // The mirror of takeFront: returns the index of the first character kept at the end of the
    // range.
    auto takeBack = [&](double limit, size_t from, size_t to, double* used) {
        size_t k = to;
        *used = 0;
        while (k > from) {
            size_t b = k - 1, u;
            // Steps onto the high half of a surrogate pair, so that the pair is measured as one
            // character and never cut in two.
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
    // If the whole line fits beside the ellipsis, text was dropped only after this paragraph, so
    // the head and middle modes also put the ellipsis at the end.
    if (mode == LineBreakMode::TailTruncation || full <= budget) {
        size_t k = takeFront(budget, s, e, &front);
        shown.assign(text.substr(s, k - s));
        shown += kEllipsis;
    } else if (mode == LineBreakMode::HeadTruncation) {
        size_t k = takeBack(budget, s, e, &back);
        shown = kEllipsis;
        shown.append(text.substr(k, e - k));
    } else {
        // The front gets at most half the budget and the back all that the front left over. With a
        // budget of 10 and characters 3 wide, the front takes one (3) and the back, limited to 7,
        // takes two (6). Starting the back at f keeps the two parts from overlapping.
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
    // Stays 0, meaning no limit, when the height is unlimited or the font reports no positive line
    // height to divide by.
    int maxLines = 0;
    // The tiny addition keeps a height meant as an exact multiple of the line height from losing a
    // line to rounding. A height of 50 with lines of 20 gives 2 lines, and a height of 10 still
    // gives 1.
    if (constraint.height > 0 && lh > 0)
        maxLines = std::max(1, int(std::floor(constraint.height / lh + 1e-9)));
    auto lines = layoutLines(text, font, constraint.width, mode, maxLines);
    double w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    // A line can be wider than the constraint when a single character is, so the result is capped.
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

// ---- Measures kept from one run to the next ----
//
// The bytes: a header line, the key's length and text, the number of fonts, then for each its family,
// size, traits, line metrics (when measured) and widths (character, width). Numbers are in the
// machine's own order: the key names the program, so the bytes are only ever read where they were
// written.

namespace {

constexpr std::string_view kKeptHeader = "text measures 1\n";
// More than any run measures; a count above it is taken for a damaged file.
constexpr uint32_t kMostKept = 1u << 20;

// Copies the value's raw bytes, so T must be a plain number. Callers cast sizes and flags to
// fixed-width types, which have to match the types takeKept reads, in the same order.
template <typename T>
void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(std::string& out, std::string_view text) {
    put(out, uint32_t(text.size()));
    out.append(text);
}

// Reads what put wrote, failing for good at the first value the bytes cannot hold.
class KeptReader {
public:
    explicit KeptReader(std::string_view bytes) : rest_(bytes) {}
    template <typename T>
    bool get(T& value) {
        // A failed get leaves both value and the position untouched. The copy by memcpy is needed
        // because the bytes have no particular alignment.
        if (rest_.size() < sizeof value) return false;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }
    bool getText(std::string& text) {
        uint32_t size = 0;
        if (!get(size) || rest_.size() < size) return false;
        text.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }
    // Accepts a count only if that many records of eachAtLeast bytes could still follow, so a
    // damaged count cannot cause a huge allocation. With 100 bytes left and 12 a record, at most 8
    // passes. Dividing avoids the overflow a multiplication could have.
    bool getCount(uint32_t& count, size_t eachAtLeast) {
        return get(count) && count <= kMostKept && count <= rest_.size() / eachAtLeast;
    }
    bool skipHeader(std::string_view header) {
        if (rest_.substr(0, header.size()) != header) return false;
        rest_.remove_prefix(header.size());
        return true;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// Widths and line metrics must be finite and not negative; NaN in particular would read as "not
// measured" in a page.
bool isMeasure(double value) {
    return std::isfinite(value) && value >= 0;
}

}  // namespace

// Sizes are compared exactly, which works because they are stored as the raw bytes of the double
// and come back unchanged.
bool TextMeasurer::KeptFont::matches(const Font& font) const {
    return family == font.family() && size == font.pointSize() && bold == font.isBold() &&
           italic == font.isItalic();
}

bool TextMeasurer::measuredMetrics(const Font&, LineMetrics&) const {
    return false;
}

const TextMeasurer::LineMetrics* TextMeasurer::keptMetrics(const Font& font) const {
    for (const auto& k : kept_)
        if (k.hasMetrics && k.matches(font)) return &k.metrics;
    return nullptr;
}

// Gathers a KeptFont for each table in cache_, adds the kept fonts that have no table, then writes
// them all in the order takeKept reads.
std::string TextMeasurer::kept() {
    const std::string key = keptKey();
    if (key.empty()) return {};
    std::vector<KeptFont> fonts;
    for (const auto& w : cache_) {
        KeptFont k;
        k.family = w->font_.family();
        k.size = w->font_.pointSize();
        k.bold = w->font_.isBold();
        k.italic = w->font_.isItalic();
        k.hasMetrics = measuredMetrics(w->font_, k.metrics);
        // Metrics not measured in this run are carried over from the earlier one, so that keeping
        // again does not lose them.
        if (const LineMetrics* metrics = k.hasMetrics ? nullptr : keptMetrics(w->font_)) {
            k.hasMetrics = true;
            k.metrics = *metrics;
        }
        for (size_t p = 0; p < w->pages_.size(); ++p)
            if (const double* page = w->pages_[p].get())
                for (size_t c = 0; c < 256; ++c)
                    if (!std::isnan(page[c])) k.widths.emplace_back(char32_t(p * 256 + c), page[c]);
        for (const auto& [character, width] : w->others_) k.widths.emplace_back(character, width);
        fonts.push_back(std::move(k));
    }
    // Fonts taken back that this run did not ask for are kept again as they came.
    for (const auto& k : kept_)
        if (std::none_of(cache_.begin(), cache_.end(), [&](const auto& w) { return k.matches(w->font_); }))
            fonts.push_back(k);
    std::string out(kKeptHeader);
    putText(out, key);
    put(out, uint32_t(fonts.size()));
    for (const KeptFont& k : fonts) {
        putText(out, k.family);
        put(out, k.size);
        put(out, uint8_t(k.bold));
        put(out, uint8_t(k.italic));
        put(out, uint8_t(k.hasMetrics));
        // The three metrics are written even when hasMetrics is false, so that every record has
        // the same layout up to its widths.
        put(out, k.metrics.ascent);
        put(out, k.metrics.descent);
        put(out, k.metrics.height);
        put(out, uint32_t(k.widths.size()));
        for (const auto& [character, width] : k.widths) {
            put(out, uint32_t(character));
            put(out, width);
        }
    }
    return out;
}

// Decodes everything into a local list and replaces kept_ only at the end, so bytes that fail
// halfway leave the earlier state as it was. The key is compared before any number of a font is
// read, as the bytes mean nothing under another key.
bool TextMeasurer::takeKept(std::string_view bytes) {
    const std::string key = keptKey();
    if (key.empty()) return false;
    KeptReader in(bytes);
    std::string keptKey;
    uint32_t fonts = 0;
    if (!in.skipHeader(kKeptHeader) || !in.getText(keptKey) || keptKey != key) return false;
    // A font's record is at least its family's length, size, traits and metrics, and its count.
    constexpr size_t kSmallestFont = 4 + 8 + 3 + 24 + 4;
    if (!in.getCount(fonts, kSmallestFont)) return false;
    std::vector<KeptFont> taken(fonts);
    for (KeptFont& k : taken) {
        uint8_t bold = 0, italic = 0, hasMetrics = 0;
        uint32_t count = 0;
        if (!in.getText(k.family) || !in.get(k.size) || !in.get(bold) || !in.get(italic) ||
            !in.get(hasMetrics) || !in.get(k.metrics.ascent) || !in.get(k.metrics.descent) ||
            !in.get(k.metrics.height) || !in.getCount(count, 12))
            return false;
        // The flags are read as whole bytes and must be 0 or 1, since copying any other byte
        // straight into a bool would be undefined behaviour.
        if (bold > 1 || italic > 1 || hasMetrics > 1 || !std::isfinite(k.size) ||
            !isMeasure(k.metrics.ascent) || !isMeasure(k.metrics.descent) || !isMeasure(k.metrics.height))
            return false;
        k.bold = bold != 0;
        k.italic = italic != 0;
        k.hasMetrics = hasMetrics != 0;
        k.widths.resize(count);
        for (auto& [character, width] : k.widths) {
            uint32_t c = 0;
            // A newline is refused because its width is never measured or looked up, and values
            // above 0x10FFFF are not Unicode characters.
            if (!in.get(c) || !in.get(width) || c > 0x10FFFF || c == '\n' || !isMeasure(width)) return false;
            character = char32_t(c);
        }
    }
    // Bytes left over mean the records were not what they seemed, so the whole input is refused.
    if (!in.atEnd()) return false;
    kept_ = std::move(taken);
    measured_ = false;
    return true;
}

// Creates the Pango measurer only if none is installed. The reference lasts as long as the slot or
// another owner holds that measurer, so it should not be kept across a setShared.
TextMeasurer& TextMeasurer::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<PangoTextMeasurer>();
    return *slot;
}

std::shared_ptr<TextMeasurer> TextMeasurer::sharedPointer() {
    // Called for its effect: it fills an empty slot, so the pointer returned is not null.
    shared();
    return sharedSlot();
}

// Installing a null pointer empties the slot, and the next shared() makes a new Pango measurer.
void TextMeasurer::setShared(std::shared_ptr<TextMeasurer> measurer) {
    sharedSlot() = std::move(measurer);
}

}  // namespace gfx
