#pragma once
// What measuring and drawing share so that both see the same glyphs: the font description of a Font
// (with the system font behind every family for CJK, the CJK family with a bold face first for bold
// text and behind the others for characters the system font lacks) and the context settings (72 dpi,
// so a Pango pixel is a point; unhinted metrics; kerning, ligatures and language-specific glyph forms
// off, so a run is as wide as its characters summed and a character as wide as it is alone).
#include <pango/pangocairo.h>

#include <memory>

#include "gfx/Font.h"

namespace gfx::pangofonts {

struct DescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionFree>;

Description describe(const Font& font);
void configure(PangoContext* context);
// Attributes every layout carries (no kerning, no ligatures); the caller unrefs.
PangoAttrList* layoutAttributes();

}  // namespace gfx::pangofonts
