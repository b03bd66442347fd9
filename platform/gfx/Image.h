#pragma once
// A bitmap with a scale: size() is in points (pixels / scale). Images are immutable and shared;
// a resizable image carries cap insets and draws as a nine-slice (corners unscaled, edges and middle
// stretched or tiled). A missing or undecodable image is nullptr, and drawing nullptr draws nothing.
#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>

#include "gfx/Geometry.h"

namespace gfx {

enum class ImageResizingMode { Tile, Stretch };

class Image {
public:
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // From the resource folder, preferring "x@2x.png" (scale 2) over "x.png"; a name without an
    // extension means ".png". Cached by resolved path; missing gives nullptr. A PNG or JPEG is checked
    // and sized from its header here and decoded when its pixels are first asked for, so that the many
    // resources a screen builds but never shows cost no decoding; one whose pixels then turn out
    // broken draws nothing.
    static std::shared_ptr<Image> named(const std::string& name);
    // PNG or JPEG, recognised by content, not by name. Anything else, truncated data included, is nullptr.
    static std::shared_ptr<Image> imageWithData(std::string_view bytes, double scale = 1);
    // As imageWithData, but the pixels are decoded when they are first asked for (the first draw), the
    // bytes kept until then: a picture that a screen is given but never shows costs no decoding. What
    // can be checked without decoding is checked now (PNG or JPEG, the size in the header, the data
    // whole to its end); an image whose pixels then turn out broken draws nothing.
    static std::shared_ptr<Image> imageWithDataDecodedWhenDrawn(std::string bytes, double scale = 1);
    // A file; a name ending in "@2x" before its extension has scale 2.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    // Takes a reference to an ARGB32 image surface.
    static std::shared_ptr<Image> imageWithSurface(cairo_surface_t* surface, double scale);
    // Forgets the images loaded by named().
    static void clearNamedCache();

    // The resource name it was loaded by ("back_2.3.png"), kept by its stretchable forms; empty for an
    // image made from data. For dumps and tests, which name images rather than compare pixels.
    const std::string& name() const { return name_; }

    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The pixels, decoded on first use; nullptr for a resource whose data did not decode.
    cairo_surface_t* cairoSurface() const;
    // Whether the pixels are decoded now (or the image was made from pixels, or its bytes turned out
    // broken).
    bool isDecoded() const;
    // Lets go of the decoded pixels and the scaled copy of an image that can decode them again from its
    // bytes (a resource, or a picture decoded when drawn): a picture no longer shown then costs only its
    // bytes, and is decoded again if it is drawn again. An image made from pixels keeps them.
    void discardPixels() const;
    // The whole image resampled once to a size in device pixels (with the good filter), kept for the
    // next draws at that size: a background drawn every frame is scaled once per size, not each time.
    // Only the last size is kept; nullptr when it cannot be made. Once the copy is made, the full pixels
    // of an image that can decode them again are let go (not those shared with a stretchable form), so
    // that a background shown scaled is held once, not twice; whether it is opaque is known by then.
    cairo_surface_t* scaledSurface(int pixelWidth, int pixelHeight) const;
    // Whether such a copy is held now.
    bool hasScaledCopy() const;
    // A frame has been drawn: of the decoded pictures (that can be decoded again) and scaled copies it did
    // not draw, the most recently drawn are kept up to a few megabytes and the rest let go, to be made
    // again when they are drawn again. What the frame drew stays. One that is larger than those few
    // megabytes on its own goes earlier, as soon as a frame that has not drawn it makes a new picture
    // that large.
    static void frameDrawn();
    // The bytes of those pictures and copies held now (for tests).
    static size_t keptPixelBytes();
    // Whether every pixel is opaque (found once, from the decoded pixels; false while the image has not
    // been decoded yet): drawn over a rectangle on whole device pixels it hides whatever lies below.
    bool isOpaque() const;

    // Cap insets in points; all zero for a plain image.
    const EdgeInsets& capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return mode_; }
    bool isResizable() const { return resizable_; }
    int leftCapWidth() const { return static_cast<int>(capInsets_.left); }
    int topCapHeight() const { return static_cast<int>(capInsets_.top); }

    // Caps of left and top points, a one-point stretched middle and the rest as right and bottom caps;
    // 0 for a cap means that direction stretches whole (the framework's rule).
    std::shared_ptr<Image> stretchableImageWithLeftCapWidthTopCapHeight(int leftCapWidth,
                                                                        int topCapHeight) const;
    std::shared_ptr<Image> resizableImageWithCapInsets(
        const EdgeInsets& insets, ImageResizingMode mode = ImageResizingMode::Tile) const;

private:
    class Pixels;
    Image(cairo_surface_t* surface, double scale);
    Image(std::shared_ptr<Pixels> pixels, double scale);
    void dropScaled() const;
    // Holds copy as the scaled copy (in place of any other) and counts it as drawn.
    cairo_surface_t* keepScaled(cairo_surface_t* copy, int pixelWidth, int pixelHeight) const;

    // Shared with the stretchable forms made from this image, so the pixels are decoded once.
    std::shared_ptr<Pixels> pixels_;
    double scale_ = 1;
    EdgeInsets capInsets_;
    ImageResizingMode mode_ = ImageResizingMode::Stretch;
    bool resizable_ = false;
    mutable cairo_surface_t* scaled_ = nullptr;
    mutable int scaledWidth_ = 0, scaledHeight_ = 0;
    mutable int opaque_ = -1;  // not yet known
    std::string name_;
};

}  // namespace gfx
