#pragma once
// A PNG scaled to the size it is shown at straight from its bytes, a strip of rows at a time, so that the
// whole picture is never decoded: a screen-sized background costs its shown size, not that plus its own.
// The pixels are the ones the drawing library gives when it paints the whole decoded picture scaled
// (its good filter, edges padded, the copy replacing what was there), for the scales where that filter
// is bilinear; elsewhere, and for interlaced pictures, nothing is made and the caller decodes the whole.
#include <cairo.h>

#include <string_view>

namespace gfx::stripscale {

// An ARGB32 surface of width × height, or null where this way does not apply or the bytes do not decode.
// opaque says whether every pixel of the picture is opaque.
cairo_surface_t* scalePNG(std::string_view png, int width, int height, bool& opaque);

}  // namespace gfx::stripscale
