#include "gfx/GlyphCache.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pixman.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The renderer that gathers Pango's runs instead of drawing them. Pango computes each run's place and
// calls draw_glyphs with it, as it does for the drawing library's own renderer; anything else a layout
// could ask for (an underline, a shape, a run colour of its own) marks the layout as not ours to draw.
namespace {
struct CollectedRun {
    PangoFont* font;
    PangoGlyphString* glyphs;
    int x, y;
};
}  // namespace

struct FoliaGlyphCollector {
    PangoRenderer parent;
    std::vector<CollectedRun>* runs;
    gboolean unsupported;
};
struct FoliaGlyphCollectorClass {
    PangoRendererClass parent_class;
};

G_DEFINE_TYPE(FoliaGlyphCollector, folia_glyph_collector, PANGO_TYPE_RENDERER)

static void folia_glyph_collector_draw_glyphs(PangoRenderer* renderer, PangoFont* font,
                                              PangoGlyphString* glyphs, int x, int y) {
    auto* self = reinterpret_cast<FoliaGlyphCollector*>(renderer);
    if (pango_renderer_get_color(renderer, PANGO_RENDER_PART_FOREGROUND) ||
        pango_renderer_get_alpha(renderer, PANGO_RENDER_PART_FOREGROUND))
        self->unsupported = TRUE;
    if (self->runs) self->runs->push_back({font, glyphs, x, y});
}

static void folia_glyph_collector_draw_rectangle(PangoRenderer* renderer, PangoRenderPart, int, int, int,
                                                 int) {
    reinterpret_cast<FoliaGlyphCollector*>(renderer)->unsupported = TRUE;
}

static void folia_glyph_collector_draw_error_underline(PangoRenderer* renderer, int, int, int, int) {
    reinterpret_cast<FoliaGlyphCollector*>(renderer)->unsupported = TRUE;
}

static void folia_glyph_collector_draw_shape(PangoRenderer* renderer, PangoAttrShape*, int, int) {
    reinterpret_cast<FoliaGlyphCollector*>(renderer)->unsupported = TRUE;
}

static void folia_glyph_collector_draw_trapezoid(PangoRenderer* renderer, PangoRenderPart, double, double,
                                                 double, double, double, double) {
    reinterpret_cast<FoliaGlyphCollector*>(renderer)->unsupported = TRUE;
}

static void folia_glyph_collector_init(FoliaGlyphCollector* self) {
    self->runs = nullptr;
    self->unsupported = FALSE;
}

static void folia_glyph_collector_class_init(FoliaGlyphCollectorClass* klass) {
    PangoRendererClass* r = PANGO_RENDERER_CLASS(klass);
    r->draw_glyphs = folia_glyph_collector_draw_glyphs;
    r->draw_rectangle = folia_glyph_collector_draw_rectangle;
    r->draw_error_underline = folia_glyph_collector_draw_error_underline;
    r->draw_shape = folia_glyph_collector_draw_shape;
    r->draw_trapezoid = folia_glyph_collector_draw_trapezoid;
}

namespace gfx::glyphs {

namespace {

// Above this size in device pixels a glyph is left to the drawing library: few are drawn so large,
// and each would take a large share of the cache's memory.
constexpr double kLargestPixelSize = 512;
// Glyphs placed farther out than this are left to the library too: their boxes in 1/256 pixels would
// not fit the integers the overlap test adds them in.
constexpr double kFarthestPixel = 1 << 22;

// What one of the drawing library's scaled fonts needs to rasterise and place its glyphs the same way.
// It lives as long as the cache; the scaled font marks it dead when it goes, and the cache then lets
// its glyphs go.
struct FontRecord {
    std::atomic<bool> dead{false};
    bool usable = false;
    FT_Int32 loadFlags = 0;
    double xFactor = 1, yFactor = 1;
    cairo_matrix_t scale{};
};

struct Entry {
    FontRecord* font;
    unsigned glyph;
    // The image in the compositor's glyph cache; null for a glyph without ink (a space).
    const void* image;
    int left, top, width, height;  // the image's place relative to the glyph's origin
    int32_t bbox[4];               // the glyph's ink box from its origin, in 1/256 device pixels
};

struct Key {
    FontRecord* font;
    unsigned glyph;
    bool operator==(const Key& o) const { return font == o.font && glyph == o.glyph; }
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        return std::hash<const void*>()(k.font) ^ (size_t(k.glyph) * 0x9E3779B97F4A7C15ull);
    }
};

// The same conversion as the drawing library's from a double to its 24.8 fixed point.
int32_t fixedFromDouble(double d) {
    return int32_t(std::nearbyint(d * 256));
}

// Whole-pixel rounding with halves towards positive infinity, as the image backend places glyphs.
int roundPixel(double v) {
    return int(std::floor(v + 0.5));
}

// 16-bit premultiplied components, as the drawing library makes a solid colour.
uint16_t colorShort(double d) {
    uint32_t i = uint32_t(d * 65536);
    i -= i >> 16;
    return uint16_t(i);
}

class Cache {
public:
    explicit Cache(size_t capacity) : capacity_(capacity), pixman_(pixman_glyph_cache_create()) {}

    std::mutex mutex;
    std::atomic<bool> someFontGone{false};
    std::atomic<size_t> rasterised{0};

    size_t size() const { return lru_.size(); }
    pixman_glyph_cache_t* pixman() const { return pixman_; }

    FontRecord* recordFor(PangoFont* font, cairo_scaled_font_t* scaled);
    // The glyph's entry, rasterised now when the cache does not hold it; null when it cannot be.
    const Entry* lookup(cairo_scaled_font_t* scaled, FontRecord* record, unsigned glyph);
    // Lets the least recently used glyphs go down to the bound, and those of fonts that are gone.
    void trim();

private:
    bool examine(PangoFont* font, cairo_scaled_font_t* scaled, FontRecord& record);
    bool rasterise(cairo_scaled_font_t* scaled, FontRecord& record, unsigned glyph, Entry& entry);
    void forget(std::list<Entry>::iterator it);

    size_t capacity_;
    pixman_glyph_cache_t* pixman_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::vector<std::unique_ptr<FontRecord>> records_;
};

const cairo_user_data_key_t kRecordKey{};

// Made once and never destroyed: scaled fonts held by a thread's font map may go at that thread's exit,
// after static objects would have been.
Cache& cache() {
    static Cache* const shared = new Cache(kGlyphCacheCapacity);
    return *shared;
}

void onScaledFontGone(void* data) {
    static_cast<FontRecord*>(data)->dead = true;
    cache().someFontGone = true;
}

FontRecord* Cache::recordFor(PangoFont* font, cairo_scaled_font_t* scaled) {
    if (auto* r = static_cast<FontRecord*>(cairo_scaled_font_get_user_data(scaled, &kRecordKey))) return r;
    auto record = std::make_unique<FontRecord>();
    record->usable = examine(font, scaled, *record);
    if (cairo_scaled_font_set_user_data(scaled, &kRecordKey, record.get(), onScaledFontGone) !=
        CAIRO_STATUS_SUCCESS)
        return nullptr;
    records_.push_back(std::move(record));
    return records_.back().get();
}

bool Cache::examine(PangoFont* font, cairo_scaled_font_t* scaled, FontRecord& record) {
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return false;
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT) return false;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(scaled, options);
    const bool optionsMatch = cairo_font_options_get_antialias(options) == CAIRO_ANTIALIAS_GRAY &&
                              cairo_font_options_get_hint_style(options) == CAIRO_HINT_STYLE_NONE &&
                              cairo_font_options_get_hint_metrics(options) == CAIRO_HINT_METRICS_OFF;
    cairo_font_options_destroy(options);
    if (!optionsMatch) return false;
    cairo_matrix_t& m = record.scale;
    cairo_scaled_font_get_scale_matrix(scaled, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
    if (m.xx > kLargestPixelSize || m.yy > kLargestPixelSize) return false;

    // What the font configuration asked of the face: a synthesised bold or slant, a transform, subpixel
    // or no antialiasing, autohinting, vertical layout or variations are drawn by the library.
    if (!PANGO_IS_FC_FONT(font)) return false;
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    if (!pattern) return false;
    FcBool flag;
    if (FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &flag) == FcResultMatch && flag) return false;
    if (FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &flag) == FcResultMatch && !flag) return false;
    if (FcPatternGetBool(pattern, FC_AUTOHINT, 0, &flag) == FcResultMatch && flag) return false;
    if (FcPatternGetBool(pattern, FC_VERTICAL_LAYOUT, 0, &flag) == FcResultMatch && flag) return false;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
        (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1))
        return false;
    int rgba;
    if (FcPatternGetInteger(pattern, FC_RGBA, 0, &rgba) == FcResultMatch && rgba != FC_RGBA_UNKNOWN &&
        rgba != FC_RGBA_NONE)
        return false;
    FcChar8* variations = nullptr;
    if (FcPatternGetString(pattern, FC_FONT_VARIATIONS, 0, &variations) == FcResultMatch) return false;

    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face) return false;
    // Colour glyphs, bitmap strikes and variable faces are drawn in ways not reproduced here.
    const bool plainOutlines = FT_IS_SCALABLE(face) && !FT_HAS_COLOR(face) && !FT_HAS_FIXED_SIZES(face) &&
                               !FT_HAS_MULTIPLE_MASTERS(face);
    cairo_ft_scaled_font_unlock_face(scaled);
    if (!plainOutlines) return false;

    // The character size the library sets on the face for this scale, from which it takes the factor
    // that turns the face's metrics into units of the font.
    double xScale = std::hypot(m.xx, m.yx);
    double yScale = std::fabs(m.xx * m.yy - m.yx * m.xy) / xScale;
    xScale = std::max(xScale, 1.0);
    yScale = std::max(yScale, 1.0);
    record.xFactor = 1 / xScale;
    record.yFactor = 1 / yScale;
    // Unhinted, so never an embedded bitmap; colour asked for as the library asks.
    record.loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_COLOR;
    return true;
}

bool Cache::rasterise(cairo_scaled_font_t* scaled, FontRecord& record, unsigned glyph, Entry& entry) {
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face) return false;
    bool ok = false;
    if (FT_Load_Glyph(face, glyph, record.loadFlags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The ink box as the library keeps it: the face's metrics in font units, then in device pixels.
        const FT_Glyph_Metrics& fm = face->glyph->metrics;
        const double width = double(fm.width) / 64.0 * record.xFactor;
        const double height = double(fm.height) / 64.0 * record.yFactor;
        const double xBearing = double(fm.horiBearingX) / 64.0 * record.xFactor;
        const double yBearing = double(-fm.horiBearingY) / 64.0 * record.yFactor;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool first = true;
        for (double hm = 0.0; hm <= 1.0; hm += 1.0) {
            for (double wm = 0.0; wm <= 1.0; wm += 1.0) {
                const double x = xBearing + width * wm, y = yBearing + height * hm;
                const double dx = record.scale.xx * x + record.scale.xy * y;
                const double dy = record.scale.yx * x + record.scale.yy * y;
                if (first) {
                    minX = maxX = dx;
                    minY = maxY = dy;
                    first = false;
                } else {
                    minX = std::min(minX, dx), maxX = std::max(maxX, dx);
                    minY = std::min(minY, dy), maxY = std::max(maxY, dy);
                }
            }
        }
        entry.bbox[0] = fixedFromDouble(minX);
        entry.bbox[1] = fixedFromDouble(minY);
        entry.bbox[2] = fixedFromDouble(maxX);
        entry.bbox[3] = fixedFromDouble(maxY);
        entry.image = nullptr;
        entry.left = entry.top = entry.width = entry.height = 0;

        FT_BBox cbox;
        FT_Outline_Get_CBox(&face->glyph->outline, &cbox);
        const bool empty =
            ((cbox.xMax + 63) & -64) == (cbox.xMin & -64) || ((cbox.yMax + 63) & -64) == (cbox.yMin & -64);
        if (empty) {
            ok = true;
        } else if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
                   face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int w = int(bitmap.width), h = int(bitmap.rows);
            const int stride = (w + 3) & ~3;
            std::vector<uint32_t> bits(size_t(stride) * size_t(h) / 4 + 1, 0);
            auto* dst = reinterpret_cast<uint8_t*>(bits.data());
            for (int row = 0; row < h; ++row)
                std::memcpy(dst + size_t(row) * stride, bitmap.buffer + ptrdiff_t(row) * bitmap.pitch,
                            size_t(w));
            pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8, w, h, bits.data(), stride);
            if (image) {
                entry.left = face->glyph->bitmap_left;
                entry.top = face->glyph->bitmap_top;
                entry.width = w;
                entry.height = h;
                // The compositor's cache keeps its own copy of the pixels.
                entry.image =
                    pixman_glyph_cache_insert(pixman_, &record, reinterpret_cast<void*>(uintptr_t(glyph)),
                                              -entry.left, entry.top, image);
                pixman_image_unref(image);
                ok = entry.image != nullptr;
            }
        }
    }
    cairo_ft_scaled_font_unlock_face(scaled);
    if (ok) ++rasterised;
    return ok;
}

const Entry* Cache::lookup(cairo_scaled_font_t* scaled, FontRecord* record, unsigned glyph) {
    const Key key{record, glyph};
    if (auto it = index_.find(key); it != index_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return &*it->second;
    }
    Entry entry{record, glyph, nullptr, 0, 0, 0, 0, {0, 0, 0, 0}};
    if (!rasterise(scaled, *record, glyph, entry)) return nullptr;
    lru_.push_front(entry);
    index_.emplace(key, lru_.begin());
    return &lru_.front();
}

void Cache::forget(std::list<Entry>::iterator it) {
    if (it->image)
        pixman_glyph_cache_remove(pixman_, it->font, reinterpret_cast<void*>(uintptr_t(it->glyph)));
    index_.erase(Key{it->font, it->glyph});
    lru_.erase(it);
}

void Cache::trim() {
    if (someFontGone.exchange(false)) {
        for (auto it = lru_.begin(); it != lru_.end();) {
            auto next = std::next(it);
            if (it->font->dead) forget(it);
            it = next;
        }
        std::erase_if(records_, [](const std::unique_ptr<FontRecord>& r) { return bool(r->dead); });
    }
    while (lru_.size() > capacity_) forget(std::prev(lru_.end()));
}

struct Placed {
    const Entry* entry;
    int x, y;
};

// Whether the glyphs' ink boxes overlap, decided as the library decides whether to composite the run
// through a mask (overlapping antialiased edges add) or glyph by glyph.
bool overlaps(const std::vector<Placed>& run) {
    if (run.size() <= 1) return false;
    int32_t bx1 = INT32_MAX, by1 = INT32_MAX, bx2 = INT32_MIN, by2 = INT32_MIN;
    bool overlap = false;
    for (const Placed& p : run) {
        const int32_t x = p.x * 256, y = p.y * 256;
        const int32_t x1 = x + p.entry->bbox[0], x2 = x + p.entry->bbox[2];
        const int32_t y1 = y + p.entry->bbox[1], y2 = y + p.entry->bbox[3];
        if (!overlap && x1 != x2 && y1 != y2) overlap = x2 > bx1 && x1 < bx2 && y2 > by1 && y1 < by2;
        bx1 = std::min(bx1, x1), bx2 = std::max(bx2, x2);
        by1 = std::min(by1, y1), by2 = std::max(by2, y2);
    }
    return overlap;
}

bool isWhole(double v) {
    return std::abs(v - std::round(v)) < 1e-6;
}

}  // namespace

namespace {
std::atomic<bool> fastPathOn{true};
}  // namespace

void setEnabled(bool on) {
    fastPathOn = on;
}

bool enabled() {
    return fastPathOn;
}

PangoRenderer* newCollector() {
    return PANGO_RENDERER(g_object_new(folia_glyph_collector_get_type(), nullptr));
}

size_t cachedGlyphCount() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.size();
}

size_t rasterisedGlyphCount() {
    return cache().rasterised;
}

bool showLayout(cairo_t* cr, PangoLayout* layout, PangoRenderer* collector) {
    if (!fastPathOn || !cairo_has_current_point(cr) || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    // The target: an image surface in a format the compositor writes, on whole device pixels.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_status(target) != CAIRO_STATUS_SUCCESS)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    double devX, devY, devScaleX, devScaleY;
    cairo_surface_get_device_offset(target, &devX, &devY);
    cairo_surface_get_device_scale(target, &devScaleX, &devScaleY);
    if (devScaleX != 1 || devScaleY != 1 || !isWhole(devX) || !isWhole(devY)) return false;
    // A transform of scale and translation only.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
    // A solid source.
    cairo_pattern_t* source = cairo_get_source(cr);
    double red, green, blue, alpha;
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
        cairo_pattern_get_rgba(source, &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS)
        return false;
    // The clip as whole-pixel rectangles (the whole surface when there is none).
    const double aggX0 = ctm.x0 * 1 + ctm.y0 * 0 + devX, aggY0 = ctm.x0 * 0 + ctm.y0 * 1 + devY;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    if (clip->status != CAIRO_STATUS_SUCCESS) {
        cairo_rectangle_list_destroy(clip);
        return false;
    }
    std::vector<pixman_box32_t> boxes;
    bool wholePixels = true;
    for (int k = 0; k < clip->num_rectangles; ++k) {
        const cairo_rectangle_t& r = clip->rectangles[k];
        const double x1 = ctm.xx * r.x + aggX0, y1 = ctm.yy * r.y + aggY0;
        const double x2 = ctm.xx * (r.x + r.width) + aggX0, y2 = ctm.yy * (r.y + r.height) + aggY0;
        if (!isWhole(x1) || !isWhole(y1) || !isWhole(x2) || !isWhole(y2)) wholePixels = false;
        boxes.push_back({int32_t(std::lround(x1)), int32_t(std::lround(y1)), int32_t(std::lround(x2)),
                         int32_t(std::lround(y2))});
    }
    cairo_rectangle_list_destroy(clip);
    if (!wholePixels) return false;
    double originX, originY;
    cairo_get_current_point(cr, &originX, &originY);

    // The runs as Pango places them.
    std::vector<CollectedRun> runs;
    auto* self = reinterpret_cast<FoliaGlyphCollector*>(collector);
    self->runs = &runs;
    self->unsupported = FALSE;
    pango_renderer_draw_layout(collector, layout, 0, 0);
    self->runs = nullptr;
    if (self->unsupported) return false;

    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    pixman_glyph_cache_freeze(c.pixman());
    struct Trimmer {
        Cache& c;
        ~Trimmer() {
            pixman_glyph_cache_thaw(c.pixman());
            c.trim();
        }
    } trimmer{c};
    // Every glyph found or rasterised before any pixel is written, so that a fallback draws nothing twice.
    std::vector<std::vector<Placed>> placed;
    placed.reserve(runs.size());
    for (const CollectedRun& run : runs) {
        if (!PANGO_IS_CAIRO_FONT(run.font)) return false;
        cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run.font));
        if (!scaled) return false;
        FontRecord* record = c.recordFor(run.font, scaled);
        if (!record || !record->usable) return false;
        std::vector<Placed>& out = placed.emplace_back();
        const double baseX = originX + double(run.x) / PANGO_SCALE;
        const double baseY = originY + double(run.y) / PANGO_SCALE;
        int position = 0;
        for (int k = 0; k < run.glyphs->num_glyphs; ++k) {
            const PangoGlyphInfo& gi = run.glyphs->glyphs[k];
            const int advance = gi.geometry.width;
            if (gi.glyph == PANGO_GLYPH_EMPTY) {
                position += advance;
                continue;
            }
            // A character no font has is drawn as a box of its code by Pango; a space without a glyph
            // is drawn as nothing.
            if (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                if (gi.glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG)) return false;
                position += advance;
                continue;
            }
            const double cx = baseX + double(position + gi.geometry.x_offset) / PANGO_SCALE;
            const double cy =
                gi.geometry.y_offset == 0 ? baseY : baseY + double(gi.geometry.y_offset) / PANGO_SCALE;
            position += advance;
            const double dx = ctm.xx * cx + ctm.xy * cy + aggX0, dy = ctm.yx * cx + ctm.yy * cy + aggY0;
            if (!(std::abs(dx) < kFarthestPixel && std::abs(dy) < kFarthestPixel)) return false;
            const Entry* entry = c.lookup(scaled, record, gi.glyph);
            if (!entry) return false;
            out.push_back({entry, roundPixel(dx), roundPixel(dy)});
        }
    }

    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    cairo_surface_flush(target);
    pixman_image_t* dest = pixman_image_create_bits_no_clear(
        format == CAIRO_FORMAT_ARGB32 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, surfaceWidth, surfaceHeight,
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target)),
        cairo_image_surface_get_stride(target));
    if (!dest) return false;
    pixman_region32_t region;
    pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
    pixman_image_set_clip_region32(dest, &region);
    pixman_box32_t clipExtents = *pixman_region32_extents(&region);
    const pixman_color_t color{colorShort(red * alpha), colorShort(green * alpha), colorShort(blue * alpha),
                               colorShort(alpha)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    int dirtyX1 = INT32_MAX, dirtyY1 = INT32_MAX, dirtyX2 = INT32_MIN, dirtyY2 = INT32_MIN;
    std::vector<pixman_glyph_t> list;
    for (const std::vector<Placed>& run : placed) {
        list.clear();
        int x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
        for (const Placed& p : run) {
            if (!p.entry->image) continue;
            list.push_back({p.x, p.y, p.entry->image});
            x1 = std::min(x1, p.x + p.entry->left), x2 = std::max(x2, p.x + p.entry->left + p.entry->width);
            y1 = std::min(y1, p.y - p.entry->top), y2 = std::max(y2, p.y - p.entry->top + p.entry->height);
        }
        x1 = std::max(x1, clipExtents.x1), y1 = std::max(y1, clipExtents.y1);
        x2 = std::min(x2, clipExtents.x2), y2 = std::min(y2, clipExtents.y2);
        if (list.empty() || x1 >= x2 || y1 >= y2 || !solid) continue;
        if (overlaps(run)) {
            const pixman_format_code_t maskFormat =
                pixman_glyph_get_mask_format(c.pixman(), int(list.size()), list.data());
            pixman_composite_glyphs(PIXMAN_OP_OVER, solid, dest, maskFormat, x1, y1, x1, y1, x1, y1, x2 - x1,
                                    y2 - y1, c.pixman(), int(list.size()), list.data());
        } else {
            pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, solid, dest, 0, 0, 0, 0, c.pixman(),
                                            int(list.size()), list.data());
        }
        dirtyX1 = std::min(dirtyX1, x1), dirtyY1 = std::min(dirtyY1, y1);
        dirtyX2 = std::max(dirtyX2, x2), dirtyY2 = std::max(dirtyY2, y2);
    }
    if (solid) pixman_image_unref(solid);
    pixman_image_unref(dest);
    pixman_region32_fini(&region);
    if (dirtyX1 < dirtyX2 && dirtyY1 < dirtyY2)
        cairo_surface_mark_dirty_rectangle(target, dirtyX1 - int(std::lround(devX)),
                                           dirtyY1 - int(std::lround(devY)), dirtyX2 - dirtyX1,
                                           dirtyY2 - dirtyY1);
    return true;
}

}  // namespace gfx::glyphs
