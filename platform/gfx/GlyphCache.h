#pragma once
// Text drawn from a glyph cache of our own with a fixed bound. The drawing library keeps every glyph it
// has drawn (up to sixteen thousand of them, and once more in its compositor's cache), so a long read
// grows with every new character a novel brings. Here each glyph is rasterised once with FreeType, the
// way the drawing library's image backend rasterises it for the app's font options, kept in a cache of
// kGlyphCacheCapacity glyphs that lets the least recently used go, and composited onto an image
// surface with pixman exactly as that backend composites it. Pango still lays the text out.
#include <cairo.h>

#include <cstddef>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoRenderer PangoRenderer;

namespace gfx::glyphs {

// A reading page shows fewer than 200 distinct characters (fourteen lines of about thirteen at the
// reading size); 1,024 holds the page turned to, the one turned from and the labels around them several
// times over, while the glyphs kept stay under 2 MB at the reading size (about 36 pixels at scale 2).
constexpr size_t kGlyphCacheCapacity = 1024;

// A renderer that gathers the runs Pango lays out; one per canvas (not shared between threads).
PangoRenderer* newCollector();

// Draws layout with its top-left at the current point of cr in the current source, as
// pango_cairo_show_layout would, pixel for pixel. False when that cannot be reproduced here (the
// target is not an image surface, the transform is not a scale and a translation, the clip is not
// whole-pixel rectangles, the source is not a solid colour, the operator is not OVER, a font is
// synthesised or not an outline font, ...): then nothing was drawn and the caller shows it the usual way.
bool showLayout(cairo_t* cr, PangoLayout* layout, PangoRenderer* collector);

// Off, every layout is shown by the drawing library itself (tests and benchmarks compare the two).
void setEnabled(bool enabled);
bool enabled();

// How many glyphs the cache holds now (tests).
size_t cachedGlyphCount();
// How many glyphs have been rasterised since the process began (tests: a glyph let go is made again).
size_t rasterisedGlyphCount();

}  // namespace gfx::glyphs
