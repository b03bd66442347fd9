// Decodes arbitrary bytes as a picture, the way covers and a web page's images arrive, and draws what
// decodes: plainly, scaled, and as a stretchable image. A picture either decodes to a size within the
// decoder's limits or is nothing. The same bytes go through the check of a picture decoded when drawn
// (the covers'), which must agree with its header and then decode, or draw nothing, at the draw.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gfx/Image.h"
#include "gfx/Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (double scale : {1.0, 2.0}) {
        const auto image = scale == 1 ? gfx::Image::imageWithData(bytes, scale)
                                      : gfx::Image::imageWithDataDecodedWhenDrawn(std::string(bytes), scale);
        if (!image) continue;
        const gfx::Size s = image->size();
        if (!(s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height))) std::abort();
        if (image->pixelWidth() > 8192 || image->pixelHeight() > 8192) std::abort();
        // Drawing is what a screen does with a cover; a picture near the decoder's limit only decodes,
        // so that the runs stay short.
        if (long(image->pixelWidth()) * image->pixelHeight() > 1024L * 1024L) continue;
        gfx::Surface surface(40, 30, 2);
        surface.canvas().drawImage(image, {0, 0, 40, 30});
        surface.canvas().drawImage(image, {3.25, 2.5, 17.5, 11.75});
        const double cap = std::floor(std::min(s.width, s.height) / 3);
        surface.canvas().drawImage(image->stretchableImageWithLeftCapWidthTopCapHeight(int(cap), int(cap)),
                                   {1.5, 1.5, 37, 27});
    }
    return 0;
}
