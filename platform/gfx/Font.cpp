/*
 * Builds font values, settling the family when the font is made, and passes metric queries on to
 * the shared text measurer. A font stores no metrics, so each query is answered by the measurer at
 * the time of the call.
 */
#include "gfx/Font.h"

#include <utility>

#include "gfx/TextMeasurer.h"

namespace gfx {

Font::Font() : family_(systemFamily()), size_(systemFontSize()), bold_(false) {}

Font::Font(std::string family, double size, bool bold, bool italic)
    : family_(std::move(family)), size_(size), bold_(bold), italic_(italic) {}

Font Font::systemFont(double size) {
    return Font(systemFamily(), size, false);
}

Font Font::boldSystemFont(double size) {
    return Font(systemFamily(), size, true);
}

Font Font::italicSystemFont(double size) {
    return Font(systemFamily(), size, false, true);
}

Font Font::fontWithNameSize(std::string_view name, double size) {
    bool bold = false;
    std::string_view base = name;
    // The split is at the first hyphen: "Arial-BoldMT" gives the base "Arial" and bold. Any other
    // suffix is dropped, so "Arial-ItalicMT" comes out upright and regular.
    if (auto dash = name.find('-'); dash != std::string_view::npos) {
        std::string_view style = name.substr(dash + 1);
        bold = style == "Bold" || style == "BoldMT";
        base = name.substr(0, dash);
    }
    if (base == "Arial" || base == "ArialMT" || base == "Helvetica")
        return Font("Liberation Sans", size, bold);
    if (base == "Times New Roman" || base == "TimesNewRomanPS" || base == "TimesNewRoman")
        return Font("Liberation Serif", size, bold);
    // The weight survives the fallback: an unknown family ending in "-Bold" gives the bold system
    // font.
    return Font(systemFamily(), size, bold);
}

Font Font::fontWithSize(double size) const {
    return Font(family_, size, bold_, italic_);
}

Font Font::fontWithTraits(bool bold, bool italic) const {
    return Font(family_, size_, bold, italic);
}

double Font::lineHeight() const {
    return TextMeasurer::shared().lineHeight(*this);
}

double Font::ascender() const {
    return TextMeasurer::shared().ascender(*this);
}

double Font::descender() const {
    return TextMeasurer::shared().descender(*this);
}

}  // namespace gfx
