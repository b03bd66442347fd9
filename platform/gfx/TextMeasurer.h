#pragma once
// Measures text for layout and drawing. Widths are measured one UTF-16 code unit at a time and summed,
// the way the reader cuts chapters into lines, so a line break computed here and a line drawn by the
// canvas always agree. The width of one code unit is cached per font, size and code unit.
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Text.h"

namespace gfx {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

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
    // before the first character that does not fit, every other mode at word boundaries (spaces, and
    // around CJK characters). maxLines 0 means no limit; when more lines are needed, the last line kept
    // runs on to the end of its paragraph: cut off at the edge in the Clip and wrapping modes, shortened
    // with an ellipsis in the truncation modes.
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

    void clearCache() { cache_.clear(); }

    // The measurer used by labels, the canvas and the reader: the Pango one unless a test installs another.
    // Measurers keep a cache and are used from the main thread only.
    static TextMeasurer& shared();
    static void setShared(std::shared_ptr<TextMeasurer> measurer);
    static std::shared_ptr<TextMeasurer> sharedPointer();

protected:
    // Uncached width of one character alone on one line; never called for a newline.
    virtual double measureCharacter(char32_t character, const Font& font) = 0;

private:
    struct FontCache {
        Font font;
        std::unordered_map<char32_t, double> widths;
    };
    using FontAt = std::function<const Font&(size_t)>;
    double cachedWidth(char32_t character, const Font& font);
    std::vector<TextLine> layout(std::u16string_view text, const FontAt& fontAt, double width,
                                 LineBreakMode mode, int maxLines);

    std::vector<FontCache> cache_;
    size_t lastFont_ = 0;
};

}  // namespace gfx
