#include "gfx/Image.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

#include "foundation/Paths.h"
#include "gfx/StripScale.h"

namespace gfx {

namespace {

// Larger claims in a header are refused before any pixel memory is taken.
constexpr long kMaxSide = 8192;
constexpr long kMaxPixels = 4096L * 4096L;

bool acceptableSize(long w, long h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

bool isPNG(std::string_view b) {
    return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}
bool isJPEG(std::string_view b) {
    return b.size() >= 3 && std::memcmp(b.data(), "\xFF\xD8\xFF", 3) == 0;
}

struct PngReader {
    std::string_view data;
    size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->data.size() - r->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data.data() + r->offset, length);
    r->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePNG(std::string_view bytes) {
    // IHDR follows the signature: length, "IHDR", width, height (big-endian).
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return nullptr;
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return (long(p[0]) << 24) | (long(p[1]) << 16) | (long(p[2]) << 8) | long(p[3]);
    };
    if (!acceptableSize(be32(16), be32(20))) return nullptr;
    PngReader reader{bytes, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated = false;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings are not printed; running out of data is remembered, since libjpeg would pad the image with grey.
void jpegMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0 && err->mgr.msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// Only C objects live across the jump points: the decoder state, its own row buffer and the surface.
cairo_surface_t* decodeJPEG(std::string_view bytes) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegMessage;
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !acceptableSize(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    int w = int(cinfo.output_width), h = int(cinfo.output_height), comps = cinfo.output_components;
    if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                JDIMENSION(w * comps), 1);
    bool adobeInverted = cmyk && cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, row, 1);
        auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
        const unsigned char* in = row[0];
        for (int x = 0; x < w; ++x) {
            unsigned r, g, b;
            if (cmyk) {
                unsigned c = in[4 * x], m = in[4 * x + 1], yy = in[4 * x + 2], k = in[4 * x + 3];
                if (!adobeInverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                r = c * k / 255, g = m * k / 255, b = yy * k / 255;
            } else {
                r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (err.truncated) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<Image>>& namedCache() {
    static std::map<std::string, std::shared_ptr<Image>> cache;
    return cache;
}

// The images found by name, under the resource folder they were found in ("folder\nname"): a name
// asked again costs no look at the disk.
std::unordered_map<std::string, std::shared_ptr<Image>>& byNameCache() {
    static std::unordered_map<std::string, std::shared_ptr<Image>> cache;
    return cache;
}

// Whether a PNG's chunks run whole from its header to its end chunk: the cut-off data a broken
// transfer leaves fails here, without inflating anything.
bool pngChunksWhole(std::string_view bytes) {
    size_t at = 8;
    while (bytes.size() - at >= 12) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const size_t length =
            (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | size_t(p[3]);
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

// Width and height from a JPEG's header, when it has one of an acceptable size and the data ends with
// the end-of-image marker (padding after it allowed, as decoders allow it).
bool jpegHeaderSize(std::string_view bytes, int& width, int& height) {
    if (!isJPEG(bytes)) return false;
    size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\0' || bytes[end - 1] == '\xFF' || bytes[end - 1] == '\n' ||
                       bytes[end - 1] == '\r' || bytes[end - 1] == ' '))
        --end;
    if (end < 4 || bytes[end - 1] != '\xD9' || bytes[end - 2] != '\xFF') return false;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    const bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK &&
                    acceptableSize(cinfo.image_width, cinfo.image_height);
    width = int(cinfo.image_width);
    height = int(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// Width and height from a PNG's header, when it has one of an acceptable size.
bool pngHeaderSize(std::string_view bytes, int& width, int& height) {
    if (!isPNG(bytes) || bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return (long(p[0]) << 24) | (long(p[1]) << 16) | (long(p[2]) << 8) | long(p[3]);
    };
    if (!acceptableSize(be32(16), be32(20))) return false;
    width = int(be32(16));
    height = int(be32(20));
    return true;
}

}  // namespace

namespace {

// The decoded pictures and scaled copies that can be made again (from a picture's bytes, or from its
// pixels), most recently drawn first. What a frame draws stays; of the rest, the most recently drawn are
// kept up to a budget and the others let go when a frame ends, to be decoded or scaled again if they are
// drawn again: the screens a reader has left (the guide, a home page under a cover page, the splash under
// the tab shell) then cost their bytes, not their pixels.
class Kept {
public:
    static Kept& shared() {
        // Never destroyed: images held by statics go after it at exit.
        static Kept* const kept = new Kept;
        return *kept;
    }

    // The entry is used by the frame being drawn; release lets its memory go (called with the list
    // locked: it must not come back here).
    void used(const void* key, size_t bytes, std::function<void()> release) {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it != index_.end()) {
            total_ -= it->second->bytes;
            it->second->bytes = bytes;
            it->second->frame = frame_;
            lru_.splice(lru_.begin(), lru_, it->second);
        } else {
            lru_.push_front({key, bytes, frame_, std::move(release)});
            index_[key] = lru_.begin();
        }
        total_ += bytes;
    }

    void forget(const void* key) {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return;
        total_ -= it->second->bytes;
        lru_.erase(it->second);
        index_.erase(it);
    }

    void frameDrawn(size_t budget) {
        std::lock_guard lock(mutex_);
        while (total_ > budget && !lru_.empty() && lru_.back().frame != frame_) letGo(std::prev(lru_.end()));
        ++frame_;
    }

    // Before a new picture larger than the budget is decoded or scaled (a screen's background): entries
    // this frame has not drawn (yet) that are each larger than the budget go now rather than at the
    // frame's end, which would let them go anyway unless they were drawn later in it (then they are
    // simply made again). So the frame that first shows a new screen does not hold the background of
    // the screen it replaces beside the new one's. A smaller new picture (a cover arriving) lets nothing
    // go early, so that a screen's background is not made again at every frame in which a cover comes;
    // and smaller entries always wait for the frame's end, so that the covers of a page scrolling by are
    // not let go halfway through the frame that draws them.
    void makeRoom(size_t budget, size_t coming) {
        if (coming <= budget) return;
        std::lock_guard lock(mutex_);
        for (auto it = lru_.begin(); it != lru_.end();)
            it = it->frame == frame_ || it->bytes <= budget ? std::next(it) : letGo(it);
    }

    size_t bytes() {
        std::lock_guard lock(mutex_);
        return total_;
    }

private:
    struct Entry {
        const void* key;
        size_t bytes;
        unsigned long long frame;
        std::function<void()> release;
    };
    // Lets an entry's memory go (with the list locked); the entry after it.
    std::list<Entry>::iterator letGo(std::list<Entry>::iterator it) {
        Entry victim = std::move(*it);
        auto next = lru_.erase(it);
        index_.erase(victim.key);
        total_ -= victim.bytes;
        victim.release();
        return next;
    }
    std::mutex mutex_;
    std::list<Entry> lru_;
    std::unordered_map<const void*, std::list<Entry>::iterator> index_;
    size_t total_ = 0;
    unsigned long long frame_ = 1;
};

// Enough for the covers and icons of the screen just left, so that going back draws them at once; a
// background or a full-screen picture is decoded again.
constexpr size_t kKeptUndrawnBytes = 2u << 20;

size_t bytesOf(cairo_surface_t* surface) {
    return size_t(cairo_image_surface_get_stride(surface)) * size_t(cairo_image_surface_get_height(surface));
}

}  // namespace

// Either a decoded surface, or a PNG's or JPEG's bytes and the size its header gives, decoded on first
// use. Pixels made from bytes keep them, so that the decoded surface can be let go and made again.
class Image::Pixels {
public:
    explicit Pixels(cairo_surface_t* surface)
        : surface_(surface),
          width_(cairo_image_surface_get_width(surface)),
          height_(cairo_image_surface_get_height(surface)) {}
    Pixels(std::string bytes, int width, int height)
        : bytes_(std::move(bytes)), width_(width), height_(height), fromBytes_(true) {}
    ~Pixels() {
        if (fromBytes_) Kept::shared().forget(this);
        if (surface_) cairo_surface_destroy(surface_);
    }

    cairo_surface_t* surface() {
        // Room is made before the lock is taken: the list locks itself first and then a picture it
        // lets go.
        if (!decoded()) Kept::shared().makeRoom(kKeptUndrawnBytes, size_t(width_) * size_t(height_) * 4);
        cairo_surface_t* out = decodedSurface();
        // Pixels that can be decoded again are counted as drawn (outside this one's lock: the list
        // locks itself first and then a picture it lets go).
        if (out && fromBytes_) Kept::shared().used(this, bytesOf(out), [this] { drop(); });
        return out;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    bool decoded() {
        std::lock_guard lock(mutex_);
        return surface_ != nullptr || broken_;
    }
    // The picture scaled to width × height straight from its bytes, without decoding it whole; null
    // where that does not apply (its pixels are held, it is not such a PNG, or not at such a scale).
    cairo_surface_t* scaledFromBytes(int width, int height, bool& opaque) {
        std::lock_guard lock(mutex_);
        if (!fromBytes_ || surface_ || broken_ || !isPNG(bytes_)) return nullptr;
        return stripscale::scalePNG(bytes_, width, height, opaque);
    }
    // Lets the decoded surface go when it can be decoded again.
    void discard() {
        Kept::shared().forget(this);
        drop();
    }

private:
    void drop() {
        std::lock_guard lock(mutex_);
        if (!fromBytes_ || !surface_) return;
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }

    cairo_surface_t* decodedSurface() {
        std::lock_guard lock(mutex_);
        if (!surface_ && fromBytes_ && !broken_) {
            surface_ = isPNG(bytes_) ? decodePNG(bytes_) : decodeJPEG(bytes_);
            // A body that disagrees with its header is as broken as one that does not decode.
            if (surface_ && (cairo_image_surface_get_width(surface_) != width_ ||
                             cairo_image_surface_get_height(surface_) != height_)) {
                cairo_surface_destroy(surface_);
                surface_ = nullptr;
            }
            // Broken bytes stay broken: they are not decoded again at every draw.
            broken_ = surface_ == nullptr;
        }
        return surface_;
    }

    std::mutex mutex_;
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    bool fromBytes_ = false;
    bool broken_ = false;
};

Image::Image(cairo_surface_t* surface, double scale)
    : pixels_(std::make_shared<Pixels>(surface)), scale_(scale > 0 ? scale : 1) {}

Image::Image(std::shared_ptr<Pixels> pixels, double scale)
    : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1) {}

Image::~Image() {
    Kept::shared().forget(this);
    if (scaled_) cairo_surface_destroy(scaled_);
}

void Image::dropScaled() const {
    if (scaled_) cairo_surface_destroy(scaled_);
    scaled_ = nullptr;
    scaledWidth_ = scaledHeight_ = 0;
}

void Image::frameDrawn() {
    Kept::shared().frameDrawn(kKeptUndrawnBytes);
}

size_t Image::keptPixelBytes() {
    return Kept::shared().bytes();
}

cairo_surface_t* Image::cairoSurface() const {
    return pixels_->surface();
}

bool Image::isOpaque() const {
    // Not known before the pixels are first decoded for drawing: asking must not decode a picture that
    // is not on the screen, so it counts as see-through until then.
    if (opaque_ < 0 && !isDecoded()) return false;
    if (opaque_ < 0) {
        bool all = false;
        if (cairo_surface_t* s = cairoSurface()) {
            if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) {
                all = true;
            } else if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
                cairo_surface_flush(s);
                const unsigned char* data = cairo_image_surface_get_data(s);
                const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
                const int stride = cairo_image_surface_get_stride(s);
                all = data && w > 0 && h > 0;
                for (int y = 0; all && y < h; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
                    for (int x = 0; x < w; ++x)
                        if ((row[x] >> 24) != 0xff) {
                            all = false;
                            break;
                        }
                }
            }
        }
        opaque_ = all ? 1 : 0;
    }
    return opaque_ == 1;
}

cairo_surface_t* Image::scaledSurface(int pixelWidth, int pixelHeight) const {
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    if (scaled_ && scaledWidth_ == pixelWidth && scaledHeight_ == pixelHeight) {
        // Asked again at the size it is shown at: the copy serves, and the full pixels are let go when
        // no stretchable form shares them and they can be decoded again.
        if (pixels_.use_count() == 1) pixels_->discard();
        Kept::shared().used(this, bytesOf(scaled_), [this] { dropScaled(); });
        return scaled_;
    }
    Kept::shared().makeRoom(kKeptUndrawnBytes, size_t(pixelWidth) * size_t(pixelHeight) * 4);
    // A picture no stretchable form shares is scaled from its bytes a strip at a time where it can be,
    // so that the full picture is never held beside its copy.
    if (pixels_.use_count() == 1) {
        bool opaque = false;
        if (cairo_surface_t* out = pixels_->scaledFromBytes(pixelWidth, pixelHeight, opaque)) {
            opaque_ = opaque ? 1 : 0;
            return keepScaled(out, pixelWidth, pixelHeight);
        }
    }
    cairo_surface_t* source = cairoSurface();
    if (!source) return nullptr;
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    if (sw <= 0 || sh <= 0) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, double(pixelWidth) / sw, double(pixelHeight) / sh);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    // The copy serves the draws at this size from now on: the full pixels go at once when they can be
    // decoded again and no stretchable form shares them, so that a picture drawn scaled (a background, a
    // screen-sized overlay) is not held twice even for the frame that first shows it. Whether it is
    // opaque is found first, while the pixels are at hand: views it covers are then left undrawn.
    if (pixels_.use_count() == 1) {
        isOpaque();
        pixels_->discard();
    }
    return keepScaled(out, pixelWidth, pixelHeight);
}

cairo_surface_t* Image::keepScaled(cairo_surface_t* copy, int pixelWidth, int pixelHeight) const {
    if (scaled_) cairo_surface_destroy(scaled_);
    scaled_ = copy;
    scaledWidth_ = pixelWidth;
    scaledHeight_ = pixelHeight;
    Kept::shared().used(this, bytesOf(scaled_), [this] { dropScaled(); });
    return scaled_;
}

std::shared_ptr<Image> Image::imageWithSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return std::shared_ptr<Image>(new Image(cairo_surface_reference(surface), scale));
}

std::shared_ptr<Image> Image::imageWithData(std::string_view bytes, double scale) {
    cairo_surface_t* s = nullptr;
    if (isPNG(bytes)) {
        s = decodePNG(bytes);
    } else if (isJPEG(bytes)) {
        s = decodeJPEG(bytes);
    }
    if (!s) return nullptr;
    return std::shared_ptr<Image>(new Image(s, scale));
}

std::shared_ptr<Image> Image::imageWithDataDecodedWhenDrawn(std::string bytes, double scale) {
    int width = 0, height = 0;
    const bool whole = isPNG(bytes) ? pngHeaderSize(bytes, width, height) && pngChunksWhole(bytes)
                                    : jpegHeaderSize(bytes, width, height);
    if (!whole) return nullptr;
    return std::shared_ptr<Image>(
        new Image(std::make_shared<Pixels>(std::move(bytes), width, height), scale));
}

bool Image::isDecoded() const {
    return pixels_->decoded();
}

bool Image::hasScaledCopy() const {
    return scaled_ != nullptr;
}

void Image::discardPixels() const {
    pixels_->discard();
    Kept::shared().forget(this);
    dropScaled();
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    std::string bytes;
    if (!fnd::Paths::readFile(path, bytes)) return nullptr;
    std::string stem = std::filesystem::path(path).stem().string();
    double scale = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2 : 1;
    return imageWithData(bytes, scale);
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return nullptr;
    std::filesystem::path file(name);
    std::string ext = file.extension().string();
    if (ext.empty()) ext = ".png";
    const std::filesystem::path resources = fnd::Paths::resources();
    const std::string known = resources.native() + '\n' + name;
    {
        std::lock_guard lock(cacheMutex());
        auto it = byNameCache().find(known);
        if (it != byNameCache().end()) return it->second;
    }
    std::filesystem::path dir = resources / file.parent_path();
    std::string stem = file.stem().string();
    std::filesystem::path candidates[] = {dir / (stem + "@2x" + ext), dir / (stem + ext)};
    for (auto& path : candidates) {
        std::string key = path.string();
        {
            std::lock_guard lock(cacheMutex());
            auto it = namedCache().find(key);
            if (it != namedCache().end()) {
                byNameCache()[known] = it->second;
                return it->second;
            }
        }
        std::string bytes;
        if (!fnd::Paths::exists(path) || !fnd::Paths::readFile(key, bytes)) continue;
        const double scale = path.stem().string().ends_with("@2x") ? 2 : 1;
        std::shared_ptr<Image> image;
        int width = 0, height = 0;
        if (pngHeaderSize(bytes, width, height) || jpegHeaderSize(bytes, width, height)) {
            image.reset(new Image(std::make_shared<Pixels>(std::move(bytes), width, height), scale));
        } else {
            image = imageWithData(bytes, scale);
        }
        if (!image) continue;
        image->name_ = (file.parent_path() / (stem + ext)).string();
        std::lock_guard lock(cacheMutex());
        namedCache()[key] = image;
        byNameCache()[known] = image;
        return image;
    }
    return nullptr;
}

void Image::clearNamedCache() {
    std::lock_guard lock(cacheMutex());
    namedCache().clear();
    byNameCache().clear();
}

int Image::pixelWidth() const {
    return pixels_->width();
}

int Image::pixelHeight() const {
    return pixels_->height();
}

Size Image::size() const {
    return {pixelWidth() / scale_, pixelHeight() / scale_};
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidthTopCapHeight(int leftCapWidth,
                                                                           int topCapHeight) const {
    Size s = size();
    EdgeInsets insets;
    if (leftCapWidth > 0 && leftCapWidth < s.width) {
        insets.left = leftCapWidth;
        insets.right = std::max(0.0, s.width - leftCapWidth - 1);
    }
    if (topCapHeight > 0 && topCapHeight < s.height) {
        insets.top = topCapHeight;
        insets.bottom = std::max(0.0, s.height - topCapHeight - 1);
    }
    return resizableImageWithCapInsets(insets, ImageResizingMode::Stretch);
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets,
                                                          ImageResizingMode mode) const {
    auto image = std::shared_ptr<Image>(new Image(pixels_, scale_));
    Size s = size();
    EdgeInsets e{std::max(0.0, insets.top), std::max(0.0, insets.left), std::max(0.0, insets.bottom),
                 std::max(0.0, insets.right)};
    // Caps that leave no middle are cut back so that one exists.
    if (e.left + e.right >= s.width) e.left = e.right = 0;
    if (e.top + e.bottom >= s.height) e.top = e.bottom = 0;
    image->capInsets_ = e;
    image->mode_ = mode;
    image->resizable_ = true;
    image->name_ = name_;
    return image;
}

}  // namespace gfx
