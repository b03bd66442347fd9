/*
 * Draws shapes, images and text in points on a cairo context, with alpha and shadow in a state
 * stack that moves in step with cairo's own saves. Shapes take the current alpha into their
 * colour, build a path and fill or stroke it. Images go out as a ready-scaled copy, one stretched
 * cell or nine cells. Text is measured and broken by the shared TextMeasurer, and its pieces meet
 * in drawRun, which shows them through Pango. Saves and transparency layers share one stack, so
 * they must be closed in the reverse order of opening.
 */
#include "gfx/Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/GlyphCache.h"
#include "gfx/MissingGlyphs.h"
#include "gfx/PangoFonts.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"

namespace gfx {

namespace {

// Cairo takes the fields in the order xx, yx, xy, yy, x0, y0, so b is yx and c is xy;
// currentTransform reads them back in the same order.
cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Pango would start a second line at a newline, so the single-line calls drop it: "a\nb" is
// measured and drawn as "ab".
std::u16string withoutNewlines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t u : text)
        if (u != u'\n') out += u;
    return out;
}

// A box of some height gets at least one line, however low it is. The small addend absorbs
// rounding: 0.3 / 0.1 comes out just under 3 and would otherwise give 2. Zero means the height
// sets no limit, and the callers then go by numberOfLines.
int linesThatFit(double height, double lineHeight) {
    if (height <= 0 || lineHeight <= 0) return 0;
    return std::max(1, int(std::floor(height / lineHeight + 1e-9)));
}

}  // namespace

// The extra reference and the save let the destructor give the context back with the transform and
// clip it came with. A scale of zero or less becomes 1, since cairo cannot work with a matrix it
// cannot invert.
Canvas::Canvas(cairo_t* cr, double scale) : cr_(cairo_reference(cr)), scale_(scale > 0 ? scale : 1) {
    cairo_save(cr_);
    cairo_scale(cr_, scale_, scale_);
    // Taken after scaling, so currentTransform can divide out both this scale and whatever
    // transform the context arrived with.
    cairo_get_matrix(cr_, &base_);
    // This bottom entry stays for the canvas's life, which keeps states_.back() valid everywhere
    // below.
    states_.push_back({});
    pango_ = pango_font_map_create_context(pangofonts::fontMap());
    pango_cairo_update_context(cr_, pango_);
    pangofonts::configure(pango_);
    layout_ = pango_layout_new(pango_);
    PangoAttrList* attrs = pangofonts::layoutAttributes();
    pango_layout_set_attributes(layout_, attrs);
    // The layout keeps its own reference to the list, so this one is given up.
    pango_attr_list_unref(attrs);
    collector_ = glyphs::newCollector();
}

// Layers still open are composited first, while the context and its states exist. The one
// cairo_restore pairs with the constructor's save, so each save() must have had its restore() by
// now.
Canvas::~Canvas() {
    while (!layerAlphas_.empty()) endTransparencyLayer();
    g_object_unref(collector_);
    g_object_unref(layout_);
    g_object_unref(pango_);
    cairo_restore(cr_);
    cairo_destroy(cr_);
}

void Canvas::save() {
    cairo_save(cr_);
    // The copy makes a nested level start with the alpha and shadow of the level around it.
    states_.push_back(states_.back());
}

void Canvas::restore() {
    // A surplus restore does nothing; popping the bottom entry would also undo the canvas's own
    // scale.
    if (states_.size() <= 1) return;
    states_.pop_back();
    cairo_restore(cr_);
}

void Canvas::translate(double dx, double dy) {
    cairo_translate(cr_, dx, dy);
}

void Canvas::scaleBy(double sx, double sy) {
    // A zero factor would put the cairo context into an error state, after which it draws nothing
    // more. The call is ignored and the scale stays as it was.
    if (sx == 0 || sy == 0) return;
    cairo_scale(cr_, sx, sy);
}

void Canvas::concat(const AffineTransform& t) {
    // A zero determinant means the transform flattens the plane and has no inverse, which cairo
    // refuses just like a zero scale.
    if (t.a * t.d - t.b * t.c == 0) return;
    cairo_matrix_t m = toCairo(t);
    cairo_transform(cr_, &m);
}

// The current matrix leads from user points to device pixels, and the inverted base leads from
// there back to canvas points. With a base of scale 2 and a translate by 10, the matrix holds
// scale 2 and offset 20, and the product is scale 1 and offset 10.
AffineTransform Canvas::currentTransform() const {
    cairo_matrix_t m, inverseBase = base_, result;
    cairo_get_matrix(cr_, &m);
    cairo_matrix_invert(&inverseBase);
    cairo_matrix_multiply(&result, &m, &inverseBase);
    return {result.xx, result.yx, result.xy, result.yy, result.x0, result.y0};
}

// A clip can only shrink: cairo intersects it with the one in force, and restore() is the way to
// widen it again.
void Canvas::clipToRect(const Rect& r) {
    cairo_rectangle(cr_, r.minX(), r.minY(), std::abs(r.width()), std::abs(r.height()));
    cairo_clip(cr_);
}

void Canvas::clipToRoundedRect(const Rect& r, double cornerRadius) {
    roundedRectPath(r, cornerRadius);
    cairo_clip(cr_);
}

Rect Canvas::clipBounds() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// This replaces the level's alpha and does not multiply it: 0.5 set again inside a nested save
// stays 0.5, not 0.25. Layers are what multiply.
void Canvas::setAlpha(double alpha) {
    states_.back().alpha = std::clamp(alpha, 0.0, 1.0);
}

double Canvas::alpha() const {
    return states_.back().alpha;
}

void Canvas::beginTransparencyLayer(double alpha) {
    ++layersBegun_;
    // The alpha in force is folded into the layer's and set to 1 inside, so it counts once for the
    // whole group. With setAlpha(0.5), a layer of 0.5 is composited at 0.25.
    layerAlphas_.push_back(std::clamp(alpha, 0.0, 1.0) * states_.back().alpha);
    save();
    states_.back().alpha = 1;
    // The group opens after save() because cairo_pop_group undoes only the state pushed here;
    // endTransparencyLayer then calls restore() for the rest.
    cairo_push_group(cr_);
}

// The group is popped before restore(), the reverse of how the layer began, so it is painted under
// the clip and transform that held at the beginning. A call with no layer open does nothing.
void Canvas::endTransparencyLayer() {
    if (layerAlphas_.empty()) return;
    double alpha = layerAlphas_.back();
    layerAlphas_.pop_back();
    cairo_pattern_t* group = cairo_pop_group(cr_);
    restore();
    // Saving around the paint puts the earlier source back, so the context lets go of the group.
    cairo_save(cr_);
    cairo_set_source(cr_, group);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    cairo_pattern_destroy(group);
}

// The shadow belongs to the current level, so restore() brings back the previous one. Only drawRun
// reads it; shapes and images cast none.
void Canvas::setShadow(Size offset, Color color) {
    states_.back().shadowOffset = offset;
    states_.back().shadowColor = color;
}

Color Canvas::applyAlpha(Color c) const {
    return c.withAlpha(c.a * states_.back().alpha);
}

void Canvas::roundedRectPath(const Rect& r, double radius) {
    double x = r.minX(), y = r.minY(), w = std::abs(r.width()), h = std::abs(r.height());
    // The radius stops at half the shorter side, where the ends become half circles: 15 on a 100
    // by 20 rectangle is drawn as 10. Larger arcs would cross each other.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    // Without a fresh sub-path the first arc would be joined by a line to any point left from
    // earlier drawing.
    cairo_new_sub_path(cr_);
    if (radius <= 0) {
        cairo_rectangle(cr_, x, y, w, h);
        return;
    }
    // The arcs go clockwise on screen from the top right corner. Cairo joins each to the one
    // before with a straight side, and closing the path adds the top.
    cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::fillRect(const Rect& r, Color color) {
    fillRoundedRect(r, 0, color);
}

void Canvas::strokeRect(const Rect& r, Color color, double lineWidth) {
    strokeRoundedRect(r, 0, color, lineWidth);
}

void Canvas::fillRoundedRect(const Rect& r, double cornerRadius, Color color) {
    Color c = applyAlpha(color);
    if (c.isClear() || r.isEmpty()) return;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    roundedRectPath(r, cornerRadius);
    cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(const Rect& r, double cornerRadius, Color color, double lineWidth) {
    Color c = applyAlpha(color);
    if (c.isClear() || r.isEmpty() || lineWidth <= 0) return;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr_, lineWidth);
    // The stroke lies inside the rectangle, as a layer's border does.
    roundedRectPath(r.insetBy(lineWidth / 2, lineWidth / 2), std::max(0.0, cornerRadius - lineWidth / 2));
    cairo_stroke(cr_);
}

void Canvas::fillEllipse(const Rect& r, Color color) {
    Color c = applyAlpha(color);
    if (c.isClear() || r.isEmpty()) return;
    // A unit circle is stretched to the rectangle by a temporary scale. The path outlives
    // cairo_restore, as cairo keeps it outside the saved state, so the fill happens back in the
    // caller's transform.
    cairo_save(cr_);
    cairo_translate(cr_, r.midX(), r.midY());
    cairo_scale(cr_, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr_);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_fill(cr_);
}

void Canvas::drawLine(Point from, Point to, Color color, double lineWidth) {
    Color c = applyAlpha(color);
    if (c.isClear() || lineWidth <= 0) return;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr_, lineWidth);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    cairo_stroke(cr_);
}

void Canvas::fillLinearGradient(const Rect& r, Color top, Color bottom, double cornerRadius) {
    if (r.isEmpty()) return;
    // Alpha is applied to both ends separately and there is no early return for a clear colour,
    // because a fade to or from nothing still has to be drawn.
    Color t = applyAlpha(top), b = applyAlpha(bottom);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, r.minY(), 0, r.maxY());
    cairo_pattern_add_color_stop_rgba(p, 0, t.r, t.g, t.b, t.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr_, p);
    roundedRectPath(r, cornerRadius);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

bool Canvas::drawScaledWhole(const Image& image, double x, double y, double w, double h, double alpha) {
    // Only where the picture spans whole device pixels with no rotation: then the image resampled once to
    // that size is copied pixel for pixel, which looks the same as resampling it at every draw. Where it
    // also starts on a whole pixel the copy lands as it is. A picture whose full pixels are not held
    // that lands between pixels (a screen sliding in) has its copy shifted by the fraction, rather than
    // the whole picture decoded to resample it at every frame of the move.
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Rotation, skew and mirroring are all turned away here, so below a point's x and y map to
    // pixels separately and in the same direction.
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    cairo_user_to_device(cr_, &x0, &y0);
    cairo_user_to_device(cr_, &x1, &y1);
    // Coordinates pick up small errors on their way through the matrix, so 99.9999999 has to pass
    // as 100.
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(x1 - x0) || !whole(y1 - y0)) return false;
    const int pw = int(std::lround(x1 - x0)), ph = int(std::lround(y1 - y0));
    if (pw == image.pixelWidth() && ph == image.pixelHeight()) return false;  // no resampling to save
    const bool onWholePixels = whole(x0) && whole(y0);
    // Full pixels at hand are resampled where the picture lands, as exact as it gets.
    if (!onWholePixels && image.isDecoded()) return false;
    // The size asked for is in device pixels: 50 by 50 points at scale 2 asks for 100 by 100.
    // Without a copy the caller falls back to the full pixels.
    cairo_surface_t* scaled = image.scaledSurface(pw, ph);
    if (!scaled) return false;
    cairo_save(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    // One source pixel to one device pixel: Cairo copies it without resampling.
    cairo_translate(cr_, x, y);
    // This undoes the canvas scale for the copy: 50 points over 100 pixels is 0.5, and times a
    // scale of 2 that is 1.
    cairo_scale(cr_, w / pw, h / ph);
    cairo_set_source_surface(cr_, scaled, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_),
                             onWholePixels ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    // Shifted by a fraction, the border pixels are blended with what lies outside the copy.
    // Repeating the edge keeps them from fading, and the clip cuts off the surplus.
    if (!onWholePixels) cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    return true;
}

void Canvas::drawImage(const Image* image, const Rect& r) {
    if (!image || r.isEmpty()) return;
    double alpha = states_.back().alpha;
    if (alpha <= 0) return;
    Size size = image->size();
    if (size.width <= 0 || size.height <= 0) return;
    // Sizes and insets are in points while the surface counts pixels; s converts between them.
    const double s = image->scale();
    // One cell: the source rectangle (points of the image) drawn into the destination rectangle.
    auto cell = [&](double sx, double sy, double sw, double sh, double dx, double dy, double dw, double dh,
                    bool tile) {
        // An inset of zero gives cells without size, which are skipped; this also keeps the
        // divisions by sw and sh valid.
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
        // A surface limited to the cell keeps padding and repeating within it, so a neighbouring
        // cell's pixels do not bleed in at the seams.
        cairo_surface_t* part =
            cairo_surface_create_for_rectangle(image->cairoSurface(), sx * s, sy * s, sw * s, sh * s);
        cairo_save(cr_);
        cairo_rectangle(cr_, dx, dy, dw, dh);
        cairo_clip(cr_);
        cairo_translate(cr_, dx, dy);
        // A tiled cell keeps the image's own size and repeats from its top-left corner; others are
        // stretched to fill the destination.
        if (!tile) cairo_scale(cr_, dw / sw, dh / sh);
        cairo_scale(cr_, 1 / s, 1 / s);
        cairo_set_source_surface(cr_, part, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr_), tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr_, alpha);
        cairo_restore(cr_);
        cairo_surface_destroy(part);
    };
    double x = r.minX(), y = r.minY(), w = std::abs(r.width()), h = std::abs(r.height());
    // The scaled copy, where it serves, is drawn without the full pixels.
    if (!image->isResizable() && drawScaledWhole(*image, x, y, w, h, alpha)) return;
    if (!image->cairoSurface()) return;
    if (!image->isResizable()) {
        cell(0, 0, size.width, size.height, x, y, w, h, false);
        return;
    }
    EdgeInsets e = image->capInsets();
    // Caps keep their size; where the destination is smaller than both caps they shrink in proportion.
    double fx = e.left + e.right > w ? w / (e.left + e.right) : 1;
    double fy = e.top + e.bottom > h ? h / (e.top + e.bottom) : 1;
    // Caps of 10 on both sides of a destination 10 wide give fx 0.5: each is drawn 5 wide, and the
    // middle column has no width and is skipped.
    double l = e.left * fx, rr = e.right * fx, t = e.top * fy, b = e.bottom * fy;
    // The source columns use the full insets, so a cap that has to shrink is scaled down and not
    // cut.
    double sxs[3] = {0, e.left, size.width - e.right},
           sws[3] = {e.left, size.width - e.left - e.right, e.right};
    double sys[3] = {0, e.top, size.height - e.bottom},
           shs[3] = {e.top, size.height - e.top - e.bottom, e.bottom};
    // The seams between cells fall on whole device pixels: a seam inside a pixel would have both cells
    // cover it in part, and two part coverages leave the background showing through as a thin line.
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const bool upright = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
    // The seam goes to device pixels, is rounded and comes back: at scale 2 with no offset, 10.3
    // becomes 20.6, then 21, then 10.5. Under rotation there is no pixel column to snap to, so it
    // stays.
    const auto snapX = [&](double v) { return upright ? (std::round(m.xx * v + m.x0) - m.x0) / m.xx : v; };
    const auto snapY = [&](double v) { return upright ? (std::round(m.yy * v + m.y0) - m.y0) / m.yy : v; };
    // Rounding could push a seam past the rectangle or past the other seam; clamping keeps them in
    // order, so no cell gets a negative size. The outer edges stay exactly where the caller put
    // them.
    const double x1 = std::clamp(snapX(x + l), x, x + w), x2 = std::clamp(snapX(x + w - rr), x1, x + w);
    const double y1 = std::clamp(snapY(y + t), y, y + h), y2 = std::clamp(snapY(y + h - b), y1, y + h);
    double dxs[3] = {x, x1, x2}, dws[3] = {x1 - x, x2 - x1, x + w - x2};
    double dys[3] = {y, y1, y2}, dhs[3] = {y1 - y, y2 - y1, y + h - y2};
    bool tile = image->resizingMode() == ImageResizingMode::Tile;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Corners are stretched in both modes; tiling applies to the four edges and the
            // middle.
            bool corner = row != 1 && col != 1;
            cell(sxs[col], sys[row], sws[col], shs[row], dxs[col], dys[row], dws[col], dhs[row],
                 tile && !corner);
        }
    }
}

void Canvas::drawImageAtPoint(const std::shared_ptr<Image>& image, Point p) {
    if (!image) return;
    drawImage(image.get(), Rect(p, image->size()));
}

void Canvas::drawRun(std::u16string_view text, Point baseline, const Font& font, Color color) {
    if (text.empty()) return;
    const State& st = states_.back();
    std::string utf8 = unicode::utf8(text);
    auto desc = pangofonts::describe(font);
    // Pango fits glyphs to the matrix, which may have changed since the last run. The layout must
    // also be told, or it would reuse lines it has already laid out.
    pango_cairo_update_context(cr_, pango_);
    pango_layout_context_changed(layout_);
    pango_layout_set_font_description(layout_, desc.get());
    pango_layout_set_text(layout_, utf8.data(), int(utf8.size()));
    // A character none of the app's fonts has is drawn as a box of its code; the run notes it.
    missingglyphs::noteLayout(layout_, utf8);
    // Pango counts in units of 1/PANGO_SCALE. Cairo places a layout by its top, so for a baseline
    // at y 20 and a layout baseline of 12, drawing starts at y 8.
    double layoutBaseline = pango_layout_get_baseline(layout_) / double(PANGO_SCALE);
    auto show = [&](Point at, Color c) {
        c = applyAlpha(c);
        if (c.isClear()) return;
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
        cairo_move_to(cr_, at.x, at.y - layoutBaseline);
        // Glyphs from the app's bounded cache where that draws the same pixels; the library's otherwise.
        if (!glyphs::showLayout(cr_, layout_, collector_)) pango_cairo_show_layout(cr_, layout_);
        // The point set by cairo_move_to would otherwise stay behind as the start of the next
        // path.
        cairo_new_path(cr_);
    };
    // The shadow goes first so the text covers it, and it fades with the same alpha because show
    // applies it to either colour.
    if (!st.shadowColor.isClear())
        show({baseline.x + st.shadowOffset.width, baseline.y + st.shadowOffset.height}, st.shadowColor);
    show(baseline, color);
}

double Canvas::drawString(std::u16string_view text, Point p, const Font& font, Color color) {
    std::u16string line = withoutNewlines(text);
    TextMeasurer& m = TextMeasurer::shared();
    drawRun(line, {p.x, p.y + m.ascender(font)}, font, color);
    // The width comes from the measurer, not from Pango, so it agrees with the widths used for
    // line breaks and alignment.
    return m.widthOfText(line, font);
}

double Canvas::drawString(std::string_view utf8, Point p, const Font& font, Color color) {
    return drawString(unicode::utf16(utf8), p, font, color);
}

// Characters are added until the first one that does not fit, even if a narrower one follows. With
// characters 10 wide and a width of 25, two are drawn and 20 is returned.
double Canvas::drawStringInWidth(std::u16string_view text, Point p, double width, const Font& font,
                                 Color color) {
    std::u16string line = withoutNewlines(text);
    TextMeasurer& m = TextMeasurer::shared();
    double used = 0;
    size_t k = 0;
    while (k < line.size()) {
        size_t units;
        unicode::characterAt(line, k, &units);
        double w = m.widthOfText(std::u16string_view(line).substr(k, units), font);
        if (used + w > width) break;
        used += w;
        // Stepping by the reported units keeps the cut between characters, never inside one that
        // takes several units.
        k += units;
    }
    drawRun(std::u16string_view(line).substr(0, k), {p.x, p.y + m.ascender(font)}, font, color);
    return used;
}

double Canvas::drawStringInWidth(std::string_view utf8, Point p, double width, const Font& font,
                                 Color color) {
    return drawStringInWidth(unicode::utf16(utf8), p, width, font, color);
}

// Serves both plain and attributed text; attributed is null for plain text, where font and color
// hold for every line. Lines are stacked from the top of r by their own heights, and the sum is
// the height returned.
Size Canvas::drawLines(const std::vector<TextLine>& lines, std::u16string_view text,
                       const AttributedText* attributed, const Font& font, Color color, const Rect& r,
                       TextAlignment alignment) {
    TextMeasurer& m = TextMeasurer::shared();
    double y = r.minY(), widest = 0;
    for (const TextLine& line : lines) {
        double lineHeight = m.lineHeight(font), ascent = m.ascender(font);
        if (attributed) {
            lineHeight = ascent = 0;
            // A blank line has no characters to take a height from, so the font at its start
            // position gives it, as long as that position lies within the text.
            size_t end = line.length ? line.start + line.length : line.start + 1;
            for (size_t i = line.start; i < end && i < std::max<size_t>(text.size(), 1); ++i) {
                const Font& f = text.empty() ? attributed->font : TextMeasurer::fontAt(*attributed, i);
                lineHeight = std::max(lineHeight, m.lineHeight(f));
                // The largest ascent sets one baseline for the whole line, so small and large
                // fonts stand on the same level.
                ascent = std::max(ascent, m.ascender(f));
            }
        }
        // Capping the width keeps an overlong line at the left edge: 120 in a width of 100 would
        // otherwise start 10 too far left when centred. The overhang on the right is clipped
        // below.
        double w = std::min(line.width, r.width());
        widest = std::max(widest, w);
        double x = r.minX();
        if (alignment == TextAlignment::Center) x += (r.width() - w) / 2;
        if (alignment == TextAlignment::Right) x += r.width() - w;
        bool clip = !line.truncated && line.width > r.width();
        if (clip) {
            cairo_save(cr_);
            cairo_rectangle(cr_, r.minX(), y, r.width(), lineHeight);
            cairo_clip(cr_);
        }
        Point baseline{x, y + ascent};
        // The truncated text is a string of its own, so the positions of the runs cannot be
        // applied to it and it is drawn in one piece.
        if (line.truncated || !attributed) {
            const Font& f = attributed ? TextMeasurer::fontAt(*attributed, line.start) : font;
            Color c = color;
            if (attributed) {
                c = attributed->color;
                // The last run that covers the position wins. Subtracting before comparing avoids
                // adding location and length, which could overflow.
                for (const TextRun& run : attributed->runs)
                    if (line.start >= run.location && line.start - run.location < run.length) c = run.color;
            }
            drawRun(line.truncated ? std::u16string_view(line.truncatedText)
                                   : text.substr(line.start, line.length),
                    baseline, f, c);
        } else {
            // Segments of one font and colour, placed by the summed widths of what precedes them.
            size_t i = line.start, end = line.start + line.length;
            while (i < end) {
                const Font& f = TextMeasurer::fontAt(*attributed, i);
                auto colorAt = [&](size_t k) {
                    Color c = attributed->color;
                    for (const TextRun& run : attributed->runs)
                        if (k >= run.location && k - run.location < run.length) c = run.color;
                    return c;
                };
                Color c = colorAt(i);
                size_t j = i + 1;
                while (j < end && TextMeasurer::fontAt(*attributed, j) == f && colorAt(j) == c) ++j;
                std::u16string_view segment = text.substr(i, j - i);
                drawRun(segment, baseline, f, c);
                // The next segment starts where the measurer says this one ends, which keeps the
                // drawn line in step with the width used to align it.
                baseline.x += m.widthOfText(segment, f);
                i = j;
            }
        }
        if (clip) cairo_restore(cr_);
        y += lineHeight;
    }
    return {widest, y - r.minY()};
}

Size Canvas::drawTextInRect(std::u16string_view text, const Rect& r, const Font& font, Color color,
                            TextAlignment alignment, LineBreakMode mode, int numberOfLines) {
    if (text.empty()) return {0, 0};
    TextMeasurer& m = TextMeasurer::shared();
    int maxLines = linesThatFit(r.height(), m.lineHeight(font));
    // The tighter limit wins: a height of 50 with lines of 20 allows 2, even if numberOfLines is
    // 3. If the height gives no limit, numberOfLines stands alone.
    if (numberOfLines > 0) maxLines = maxLines > 0 ? std::min(maxLines, numberOfLines) : numberOfLines;
    auto lines = m.layoutLines(text, font, r.width(), mode, maxLines);
    return drawLines(lines, text, nullptr, font, color, r, alignment);
}

Size Canvas::drawTextInRect(std::string_view utf8, const Rect& r, const Font& font, Color color,
                            TextAlignment alignment, LineBreakMode mode, int numberOfLines) {
    return drawTextInRect(unicode::utf16(utf8), r, font, color, alignment, mode, numberOfLines);
}

Size Canvas::drawAttributedRuns(const AttributedText& text, const Rect& r, TextAlignment alignment,
                                LineBreakMode mode, int numberOfLines) {
    if (text.text.empty()) return {0, 0};
    TextMeasurer& m = TextMeasurer::shared();
    double tallest = m.lineHeight(text.font);
    // The tallest font of all runs counts for every line, as the breaks are not known yet. A
    // height of 60 with fonts of 15 and 30 allows 2 lines, though more small ones would fit.
    for (const TextRun& run : text.runs) tallest = std::max(tallest, m.lineHeight(run.font));
    int maxLines = linesThatFit(r.height(), tallest);
    if (numberOfLines > 0) maxLines = maxLines > 0 ? std::min(maxLines, numberOfLines) : numberOfLines;
    auto lines = m.layoutLines(text, r.width(), mode, maxLines);
    return drawLines(lines, text.text, &text, text.font, text.color, r, alignment);
}

}  // namespace gfx
