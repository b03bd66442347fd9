#include "gfx/StripScale.h"

#include <pixman.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gfx::stripscale {

namespace {

// Output rows made per strip; the source rows they need (and the filter's rows either side) are what is
// held of the picture at any time.
constexpr int kStripRows = 64;
// Source rows kept either side of a strip's own: bilinear sampling reads one row beyond the nearest,
// and the library's fixed-point placement can move a sample by a fraction of a row.
constexpr int kMarginRows = 3;

pixman_fixed_t fixedOf(double d) {
    // The drawing library's 16.16 conversion: to nearest, halves to even.
    return static_cast<pixman_fixed_t>(std::nearbyint(d * 65536.0));
}

// The transform the drawing library gives the pixel library for a picture of sw × sh painted scaled to
// pw × ph: the inverse scale in 16.16, its translation corrected so that the centre of the painted area
// samples where the exact matrix would. False where its scale is nearly unity (the library then takes
// another path) or the filter it would use is not bilinear.
bool transformFor(int sw, int sh, int pw, int ph, pixman_transform_t& t) {
    const double xx = 1.0 / (double(pw) / sw), yy = 1.0 / (double(ph) / sh);
    // Its good filter is bilinear only where neither axis shrinks by 4/3 or more.
    if (!(xx < 1.0 / 0.75 && yy < 1.0 / 0.75)) return false;
    const double det = xx * yy;
    if (std::fabs(det * det - 1.0) < 1.0 / 256) return false;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = fixedOf(xx);
    t.matrix[1][1] = fixedOf(yy);
    const double xc = pw / 2.0, yc = ph / 2.0;
    for (int pass = 0; pass < 5; ++pass) {
        pixman_vector_t v{{fixedOf(xc), fixedOf(yc), pixman_fixed_1}};
        if (!pixman_transform_point_3d(&t, &v)) break;
        double x = pixman_fixed_to_double(v.vector[0]) * (1.0 / xx) - xc;
        double y = pixman_fixed_to_double(v.vector[1]) * (1.0 / yy) - yc;
        x *= xx;
        y *= yy;
        const pixman_fixed_t dx = fixedOf(x), dy = fixedOf(y);
        t.matrix[0][2] -= dx;
        t.matrix[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return true;
}

struct Reader {
    std::string_view data;
    size_t offset = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->data.size() - r->offset < length) png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->offset, length);
    r->offset += length;
}

void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything one scaling holds, plain so that a jump out of the PNG library leaves nothing unreleased.
struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Reader reader;
    unsigned char* rows = nullptr;  // source rows [first, first + held), 4 bytes a pixel
    cairo_surface_t* out = nullptr;
    pixman_image_t* target = nullptr;
    bool opaque = true;
};

// Turns a row as the PNG library gives it (R, G, B, A bytes) into the drawing library's pixels:
// premultiplied ARGB32, or RGB24 with its unused byte set, as its own PNG reader makes them.
void convertRow(unsigned char* row, int width, bool alpha, bool& opaque) {
    for (int x = 0; x < width; ++x) {
        unsigned char* p = row + size_t(x) * 4;
        uint32_t pixel;
        if (!alpha) {
            pixel = (0xffu << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        } else if (p[3] == 0) {
            pixel = 0;
            opaque = false;
        } else {
            uint32_t r = p[0], g = p[1], b = p[2];
            const uint32_t a = p[3];
            if (a != 0xff) {
                opaque = false;
                auto times = [a](uint32_t c) {
                    const uint32_t t = a * c + 0x80;
                    return (t + (t >> 8)) >> 8;
                };
                r = times(r), g = times(g), b = times(b);
            }
            pixel = (a << 24) | (r << 16) | (g << 8) | b;
        }
        std::memcpy(p, &pixel, 4);
    }
}

bool run(Job& job, int pw, int ph) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job.reader, readBytes);
    png_read_info(job.png, job.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    // Interlaced rows come in passes over the whole picture: those are decoded whole.
    if (interlace != PNG_INTERLACE_NONE || w == 0 || h == 0 || w > 8192 || h > 8192) return false;
    const int sw = int(w), sh = int(h);
    pixman_transform_t transform;
    if (!transformFor(sw, sh, pw, ph, transform)) return false;
    // The expansions the drawing library's reader asks for, in its order.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(job.png);
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job.png);
    if (depth == 16) png_set_strip_16(job.png);
    if (depth < 8) png_set_packing(job.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.png);
    png_set_filler(job.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(job.png, job.info);
    png_get_IHDR(job.png, job.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA)) return false;
    const bool alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    if (png_get_rowbytes(job.png, job.info) != size_t(sw) * 4) return false;

    const size_t stride = size_t(sw) * 4;
    const int capacity = std::min(sh, int(std::ceil(kStripRows * (double(sh) / ph))) + 2 * kMarginRows + 2);
    job.rows = static_cast<unsigned char*>(std::malloc(stride * size_t(capacity)));
    if (!job.rows) return false;
    job.out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    if (cairo_surface_status(job.out) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(job.out);
    job.target = pixman_image_create_bits(PIXMAN_a8r8g8b8, pw, ph,
                                          reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(job.out)),
                                          cairo_image_surface_get_stride(job.out));
    if (!job.target) return false;

    const double perRow = double(sh) / ph;
    int first = 0, held = 0;  // the source rows in the buffer
    for (int oy = 0; oy < ph; oy += kStripRows) {
        const int oyEnd = std::min(ph, oy + kStripRows);
        const int need0 = std::max(0, int(std::floor((oy + 0.5) * perRow - 0.5)) - kMarginRows);
        const int need1 = std::min(sh, int(std::ceil((oyEnd - 0.5) * perRow - 0.5)) + kMarginRows + 1);
        // Rows the strip no longer needs make way; the rows after them are read in order.
        if (need0 > first) {
            const int drop = std::min(held, need0 - first);
            std::memmove(job.rows, job.rows + size_t(drop) * stride, size_t(held - drop) * stride);
            first += drop;
            held -= drop;
        }
        while (first + held < need1) {
            if (held >= capacity) return false;
            unsigned char* row = job.rows + size_t(held) * stride;
            png_read_row(job.png, row, nullptr);
            convertRow(row, sw, alpha, job.opaque);
            ++held;
        }
        pixman_image_t* source = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, sw, held,
                                                          reinterpret_cast<uint32_t*>(job.rows), int(stride));
        if (!source) return false;
        pixman_transform_t shifted = transform;
        shifted.matrix[1][2] -= pixman_int_to_fixed(first);
        pixman_image_set_transform(source, &shifted);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, job.target, 0, oy, 0, 0, 0, oy, pw,
                                 oyEnd - oy);
        pixman_image_unref(source);
    }
    // The rows after the last needed ones and the end chunk: a picture whose end does not decode is
    // refused as the whole-picture decode refuses it.
    for (int y = first + held; y < sh; ++y) {
        png_read_row(job.png, job.rows, nullptr);
        convertRow(job.rows, sw, alpha, job.opaque);
    }
    png_read_end(job.png, nullptr);
    return true;
}

}  // namespace

cairo_surface_t* scalePNG(std::string_view png, int width, int height, bool& opaque) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    Job job;
    job.reader.data = png;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!job.png) return nullptr;
    job.info = png_create_info_struct(job.png);
    const bool made = job.info && run(job, width, height);
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (job.target) pixman_image_unref(job.target);
    std::free(job.rows);
    if (!made) {
        if (job.out) cairo_surface_destroy(job.out);
        return nullptr;
    }
    cairo_surface_mark_dirty(job.out);
    opaque = job.opaque;
    return job.out;
}

}  // namespace gfx::stripscale
