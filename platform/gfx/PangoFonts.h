#pragma once
// What measuring and drawing share so that both see the same glyphs: the fonts the app draws with (its own
// font configuration, holding only the font files of the packages the app depends on, so that a text is
// measured, cut and drawn the same whatever else the machine has installed), the font description of a
// Font (with the system font behind every family for CJK, the CJK family with a bold face first for bold
// text and behind the others for characters the system font lacks, and the symbol family behind all of
// them) and the context settings (72 dpi, so
// a Pango pixel is a point; unhinted metrics; kerning, ligatures and language-specific glyph forms off, so
// a run is as wide as its characters summed and a character as wide as it is alone).
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Font.h"

namespace gfx::pangofonts {

struct DescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionFree>;

struct ConfigFree {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using Config = std::unique_ptr<FcConfig, ConfigFree>;

// The font files the app draws with: those of the faces its fonts name (the system family, whose file also
// holds the monospaced face that draws the code of a character no font has; the CJK family in both weights;
// Liberation Sans and Serif with their bold and italic faces; DejaVu Sans, upright and bold, for the signs
// none of those has).
const std::vector<std::string>& fontFiles();

// A font configuration holding only those of the files that can be read, with fallback among them alone
// ("monospace", which Pango asks for when it draws a missing character as a box of its code, is the set's
// monospaced family); the files that could not be read are added to missing. Null when none could.
Config makeConfig(const std::vector<std::string>& files, std::vector<std::string>* missing = nullptr);

// A new font map over the app's fonts; the caller unrefs. The app's configuration is made once, and a
// missing file is said once in the log; when none of the files can be read the map is the system's.
PangoFontMap* newFontMap();
// The calling thread's font map over the app's fonts, kept for the thread's life: what canvases draw with.
PangoFontMap* fontMap();

Description describe(const Font& font);
void configure(PangoContext* context);
// Attributes every layout carries (no kerning, no ligatures); the caller unrefs.
PangoAttrList* layoutAttributes();

}  // namespace gfx::pangofonts
