/*
 * Sets up a private folder for a drawing test and builds PNG and JPEG bytes in memory. The PNG
 * makers paint a cairo surface and collect its encoded stream, while the JPEG makers fill an RGB
 * array and pass it to a shared libjpeg encoder. The strings they return hold binary data and can
 * be written into the folder to be found as named images. The folder paths and the named-image
 * cache are set through static calls, so they reach beyond the object that sets them.
 */
#include "tests/gfx/GfxTestSupport.h"

#include <cairo.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/Paths.h"
#include "gfx/Image.h"

namespace gfxtest {

TempResources::TempResources() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "folia-gfx-XXXXXX").string();
    // mkdtemp changes its argument in place and needs a terminating zero, hence the writable copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    dir_ = mkdtemp(buf.data());
    fnd::Paths::setHome(dir_ + "/home");
    fnd::Paths::setResources(dir_);
    gfx::Image::clearNamedCache();
}

TempResources::~TempResources() {
    // The cache is emptied before the folder goes, so a later lookup cannot be answered with an
    // image from it.
    gfx::Image::clearNamedCache();
    std::filesystem::remove_all(dir_);
}

void TempResources::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

namespace {

// Cairo hands over the PNG in pieces, in order; any status but success would stop the writing.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string quadrantPng(int w, int h, gfx::Color tl, gfx::Color tr, gfx::Color bl, gfx::Color br) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // SOURCE replaces the pixels, alpha included, so a translucent colour is stored as given and
    // not blended.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    auto fill = [&](double x, double y, double fw, double fh, gfx::Color c) {
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_rectangle(cr, x, y, fw, fh);
        cairo_fill(cr);
    };
    // Halves are rounded down and the right and bottom parts take the rest: a width of 5 splits
    // into 2 and 3, leaving no gap.
    fill(0, 0, w / 2, h / 2, tl);
    fill(w / 2, 0, w - w / 2, h / 2, tr);
    fill(0, h / 2, w / 2, h - h / 2, bl);
    fill(w / 2, h / 2, w - w / 2, h - h / 2, br);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(s, append, &out);
    cairo_surface_destroy(s);
    return out;
}

std::string pngBytes(int w, int h, gfx::Color fill) {
    return quadrantPng(w, h, fill, fill, fill, fill);
}

namespace {

std::string encodeJpeg(int w, int h, const std::vector<unsigned char>& rgb) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler comes first because creating the compressor can already report an error
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates and grows its own, which the caller frees. Pointer and
    // size are final after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above, and they would overwrite a quality
    // chosen earlier.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Writing a row advances next_scanline, which ends the loop. Rows are packed at w * 3
        // bytes: with w = 16, row 2 starts at byte 96.
        JSAMPROW r = const_cast<unsigned char*>(rgb.data()) + size_t(cinfo.next_scanline) * size_t(w) * 3;
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(mem), size);
    free(mem);
    return out;
}

}  // namespace

std::string jpegBytes(int w, int h, gfx::Color fill) {
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = static_cast<unsigned char>(fill.r * 255);
        rgb[i + 1] = static_cast<unsigned char>(fill.g * 255);
        rgb[i + 2] = static_cast<unsigned char>(fill.b * 255);
    }
    return encodeJpeg(w, h, rgb);
}

std::string noiseJpeg(int w, int h) {
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    // The fixed seed gives the same picture at each run. Bytes are taken from bit 16 up because
    // the low bits of such a generator repeat quickly.
    unsigned state = 12345;
    for (auto& v : rgb) {
        state = state * 1103515245u + 12345u;
        v = static_cast<unsigned char>(state >> 16);
    }
    return encodeJpeg(w, h, rgb);
}

}  // namespace gfxtest
