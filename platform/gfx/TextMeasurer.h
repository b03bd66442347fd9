#pragma once
// Measures text for layout and drawing. Widths are measured one UTF-16 code unit at a time and summed,
// the way the reader cuts chapters into lines, so a line break computed here and a line drawn by the
// canvas always agree. The width of one code unit is cached per font, size and code unit.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Text.h"

namespace gfx {

class TextMeasurer {
public:
    // The cached widths of one font: the characters below U+10000 in pages of 256 looked up without
    // hashing, the rest in a map. Got once for a run of text in one font, so that the font is compared
    // once, not at every character.
    class FontWidths {
    public:
        // The width of a character (not a newline); measured and kept when missing.
        double width(char32_t character) {
            const double w = cached(character);
            return std::isnan(w) ? measureMissing(character) : w;
        }
        // The kept width of a character below U+10000, NaN when the table has none. A value rather than
        // an out parameter, so that a loop summing widths keeps its sum in a register.
        double cached(char32_t character) const {
            if (character >= 0x10000) return std::numeric_limits<double>::quiet_NaN();
            const double* page = pages_[character >> 8].get();
            return page != nullptr ? page[character & 0xFF] : std::numeric_limits<double>::quiet_NaN();
        }
        bool has(char32_t character) const;
        const Font& font() const { return font_; }

    private:
        friend class TextMeasurer;
        FontWidths(TextMeasurer& owner, Font font) : owner_(owner), font_(std::move(font)) {}
        double measureMissing(char32_t character);
        void store(char32_t character, double width);

        TextMeasurer& owner_;
        Font font_;
        std::array<std::unique_ptr<double[]>, 256> pages_;
        std::unordered_map<char32_t, double> others_;
    };

    virtual ~TextMeasurer() = default;

    // The width table of a font, kept until clearCache.
    FontWidths& widthsOf(const Font& font);
    // Measures together every character of text (code units; a surrogate pair as its character, a lone
    // surrogate as U+FFFD) that font's table lacks, so that a chapter costs one layout, not one a character.
    void measureMissing(std::u16string_view text, FontWidths& widths);

    // Width of one code unit alone on one line; a newline measures 0 and a surrogate unit alone measures
    // as U+FFFD.
    double widthOfCharacter(char16_t unit, const Font& font);
    // Sum of the widths of a text's characters (a surrogate pair measured as its character), as layout
    // sums them.
    double widthOfText(std::u16string_view text, const Font& font);

    virtual double lineHeight(const Font& font) = 0;
    virtual double ascender(const Font& font) = 0;
    virtual double descender(const Font& font) = 0;

    // Lines of text within a width (0 or less: unlimited); newlines always break. CharacterWrap breaks
    // before the first character that does not fit, every other mode where the line-breaking rules of
    // Chinese text allow (lineBreaks: between ideographs, after spaces, never before a closing mark nor
    // after an opening one), before the first character that does not fit only where a line has no such
    // place. Spaces at the edge hang off the line. maxLines 0 means no limit; when more lines are needed, the
    // last line kept runs on to the end of its paragraph: cut off at the edge in the Clip and wrapping modes,
    // shortened with an ellipsis in the truncation modes.
    std::vector<TextLine> layoutLines(std::u16string_view text, const Font& font, double width,
                                      LineBreakMode mode, int maxLines = 0);
    // The same for attributed text, each character measured in its own font.
    std::vector<TextLine> layoutLines(const AttributedText& text, double width, LineBreakMode mode,
                                      int maxLines = 0);
    // The font of one character of an attributed text.
    static const Font& fontAt(const AttributedText& text, size_t index);

    // Size of the text drawn within constraint: as many lines as fit its height (at least one; a height
    // of 0 or less is unlimited), width the widest line but no more than the constraint. Empty is 0 x 0.
    Size sizeOfText(std::u16string_view text, const Font& font, Size constraint, LineBreakMode mode);
    Size sizeOfText(std::string_view utf8, const Font& font, Size constraint, LineBreakMode mode);
    // One line, unconstrained: the summed width and one line height (newlines do not break).
    Size sizeOfText(std::u16string_view text, const Font& font);
    Size sizeOfText(std::string_view utf8, const Font& font);

    void clearCache() {
        cache_.clear();
        lastFont_ = 0;
    }

    // ---- Measures kept from one run to the next ----
    // A font's line metrics, in points.
    struct LineMetrics {
        double ascent = 0, descent = 0, height = 0;
    };
    // What has been measured (every font's character widths, and the line metrics of those the
    // measurer keeps them for), as bytes a later run of the same program takes back with takeKept.
    // Empty from a measurer that cannot say what its measures depend on.
    std::string kept();
    // Takes back what kept() gave in an earlier run: a font's widths fill its table when the font is
    // first asked for, as if measured. False, and nothing taken, when the bytes were kept under another
    // key (other font files or libraries, another build of the program) or are not such bytes.
    bool takeKept(std::string_view bytes);
    // Whether anything has been measured since the start or since measures were taken back.
    bool measuredSinceKept() const { return measured_; }

    // The measurer used by labels, the canvas and the reader: the Pango one unless a test installs another.
    // Measurers keep a cache and are used from the main thread only.
    static TextMeasurer& shared();
    static void setShared(std::shared_ptr<TextMeasurer> measurer);
    static std::shared_ptr<TextMeasurer> sharedPointer();

protected:
    // What the measures depend on, named so that another run finds whether its own are the same;
    // empty when the measurer cannot name it, and then nothing is kept.
    virtual std::string keptKey() const { return {}; }
    // The line metrics measured for font, for keeping; false when there are none.
    virtual bool measuredMetrics(const Font& font, LineMetrics& metrics) const;
    // The line metrics kept from an earlier run for font, if any.
    const LineMetrics* keptMetrics(const Font& font) const;
    // Called by a measurer that measured something the widths table does not hold (line metrics).
    void noteMeasured() { measured_ = true; }

    // Uncached width of one character alone on one line; never called for a newline.
    virtual double measureCharacter(char32_t character, const Font& font) = 0;
    // Uncached widths of several characters, each as if alone on one line (widths[i] for characters[i]);
    // never called with a newline. By default one measureCharacter each.
    virtual void measureCharacters(const std::vector<char32_t>& characters, const Font& font,
                                   std::vector<double>& widths);

private:
    using FontAt = std::function<const Font&(size_t)>;
    double cachedWidth(char32_t character, const Font& font);
    std::vector<TextLine> layout(std::u16string_view text, const FontAt& fontAt, double width,
                                 LineBreakMode mode, int maxLines);

    struct KeptFont {
        std::string family;
        double size = 0;
        bool bold = false, italic = false;
        bool hasMetrics = false;
        LineMetrics metrics;
        std::vector<std::pair<char32_t, double>> widths;  // given to the font's table when first asked for
        bool matches(const Font& font) const;
    };

    std::vector<std::unique_ptr<FontWidths>> cache_;
    size_t lastFont_ = 0;
    std::vector<KeptFont> kept_;
    bool measured_ = false;
};

}  // namespace gfx
