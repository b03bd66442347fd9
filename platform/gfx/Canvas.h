#pragma once
// Drawing in points over a cairo context. The host makes its surface at scale 2 and the canvas applies
// the scale, so every coordinate here is a point. Text is laid out by the shared text measurer (line
// breaks, clipping and alignment use its widths) and drawn with Pango in the same fonts, its glyphs
// from the app's bounded glyph cache (GlyphCache.h).
#include <cairo.h>

#include <memory>
#include <string_view>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Text.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoRenderer PangoRenderer;

namespace gfx {

class Canvas {
public:
    // Takes its own reference to cr and scales it by scale (pixels per point).
    Canvas(cairo_t* cr, double scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cairo() const { return cr_; }
    double scale() const { return scale_; }

    // Saves and restores transform, clip, alpha and shadow together.
    void save();
    void restore();

    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void concat(const AffineTransform& t);
    // The transform from current user points to the canvas's points.
    AffineTransform currentTransform() const;

    void clipToRect(const Rect& r);
    void clipToRoundedRect(const Rect& r, double cornerRadius);
    // The clip's bounding box in current user points.
    Rect clipBounds() const;

    // Multiplies every colour and image drawn until restore (cheap; overlapping draws show through).
    void setAlpha(double alpha);
    double alpha() const;
    // Draws into an offscreen group composited at alpha on endTransparencyLayer (correct for views).
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();
    // How many transparency layers were begun on this canvas so far (tests and benchmarks).
    int transparencyLayersBegun() const { return layersBegun_; }

    // A text shadow: text drawn after this also draws once in color at offset. Clear color turns it off.
    void setShadow(Size offset, Color color);

    void fillRect(const Rect& r, Color color);
    void strokeRect(const Rect& r, Color color, double lineWidth = 1);
    void fillRoundedRect(const Rect& r, double cornerRadius, Color color);
    void strokeRoundedRect(const Rect& r, double cornerRadius, Color color, double lineWidth = 1);
    void fillEllipse(const Rect& r, Color color);
    void drawLine(Point from, Point to, Color color, double lineWidth = 1);
    // A vertical gradient from top to bottom colour.
    void fillLinearGradient(const Rect& r, Color top, Color bottom, double cornerRadius = 0);

    // Scales the image to rect; a resizable image draws as a nine-slice. nullptr draws nothing.
    void drawImage(const Image* image, const Rect& r);
    void drawImage(const std::shared_ptr<Image>& image, const Rect& r) { drawImage(image.get(), r); }
    void drawImageAtPoint(const std::shared_ptr<Image>& image, Point p);

    // One line with its top-left at p; newlines are not breaks. Returns the advance.
    double drawString(std::u16string_view text, Point p, const Font& font, Color color);
    double drawString(std::string_view utf8, Point p, const Font& font, Color color);
    // One line limited to width: characters that do not fit are not drawn. Returns the drawn width.
    double drawStringInWidth(std::u16string_view text, Point p, double width, const Font& font, Color color);
    double drawStringInWidth(std::string_view utf8, Point p, double width, const Font& font, Color color);
    // Wrapped into rect, lines from its top; numberOfLines 0 means as many as fit the height.
    // Returns the size used.
    Size drawTextInRect(std::u16string_view text, const Rect& r, const Font& font, Color color,
                        TextAlignment alignment = TextAlignment::Left,
                        LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);
    Size drawTextInRect(std::string_view utf8, const Rect& r, const Font& font, Color color,
                        TextAlignment alignment = TextAlignment::Left,
                        LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);
    // Like drawTextInRect with the font and colour of each range; a line's height is that of its
    // largest font, and a truncated line is drawn in the font and colour of its first character.
    Size drawAttributedRuns(const AttributedText& text, const Rect& r,
                            TextAlignment alignment = TextAlignment::Left,
                            LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);

private:
    // A whole plain image drawn from its copy resampled to the destination's device pixels; false when
    // the destination does not allow it (rotation, or not on whole pixels) and nothing was drawn.
    bool drawScaledWhole(const Image& image, double x, double y, double w, double h, double alpha);
    struct State {
        double alpha = 1;
        Size shadowOffset;
        Color shadowColor;
    };
    Color applyAlpha(Color c) const;
    // Draws text on one line with its baseline at baseline.
    void drawRun(std::u16string_view text, Point baseline, const Font& font, Color color);
    void roundedRectPath(const Rect& r, double radius);
    Size drawLines(const std::vector<TextLine>& lines, std::u16string_view text,
                   const AttributedText* attributed, const Font& font, Color color, const Rect& r,
                   TextAlignment alignment);

    cairo_t* cr_ = nullptr;
    double scale_ = 1;
    cairo_matrix_t base_{};
    std::vector<State> states_;
    std::vector<double> layerAlphas_;
    int layersBegun_ = 0;
    PangoContext* pango_ = nullptr;
    PangoLayout* layout_ = nullptr;
    PangoRenderer* collector_ = nullptr;
};

}  // namespace gfx
