#pragma once
// Measures text for layout and drawing. Widths are measured one UTF-16 code unit at a time and summed,
// the way the reader cuts chapters into lines, so a line break computed here and a line drawn by the
// canvas always agree. The width of one code unit is cached per font, size and code unit.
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

    // Width of one code unit alone on one line. A newline measures 0. A high surrogate measures as its
    // whole character would alone (U+FFFD when unpaired) and a low surrogate 0, so a pair sums to one
    // character.
    double widthOfCharacter(char16_t unit, const Font& font);
    // Sum of widthOfCharacter over a range.
    double widthOfText(std::u16string_view text, const Font& font);

    virtual double lineHeight(const Font& font) = 0;
    virtual double ascender(const Font& font) = 0;
    virtual double descender(const Font& font) = 0;

    // Lines of text within a width (newlines always break). maxLines 0 means no limit; when lines are
    // left over, or a Clip/truncation mode line does not fit, the last line kept is truncated as the
    // mode says (tail truncation for the wrapping modes).
    std::vector<TextLine> layoutLines(std::u16string_view text, const Font& font, double width,
                                      LineBreakMode mode, int maxLines = 0);

    // Size of the text drawn within constraint: as many lines as fit the height (at least one), width
    // the widest line. An empty text is 0 x 0.
    Size sizeOfText(std::u16string_view text, const Font& font, Size constraint, LineBreakMode mode);
    Size sizeOfText(std::string_view utf8, const Font& font, Size constraint, LineBreakMode mode);
    // One line, unconstrained.
    Size sizeOfText(std::u16string_view text, const Font& font);
    Size sizeOfText(std::string_view utf8, const Font& font);

    void clearCache() { cache_.clear(); }

    // The measurer used by labels, the canvas and the reader: the Pango one unless a test installs another.
    static TextMeasurer& shared();
    static void setShared(std::shared_ptr<TextMeasurer> measurer);
    static std::shared_ptr<TextMeasurer> sharedPointer();

protected:
    // Uncached width of one code unit (surrogates resolved as described above); unit is never a newline.
    virtual double measureCharacter(char32_t character, const Font& font) = 0;

private:
    struct Key {
        std::string family;
        double size;
        bool bold;
        char32_t character;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, double, KeyHash> cache_;
};

}  // namespace gfx
