// Parses arbitrary bytes as a web page and lays it out at the screen's width, the way the web view
// shows a partner page: every fragment must lie inside the page, and a point on the page finds its link
// without reading past anything.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "ui/HtmlDocument.h"
#include "ui/HtmlLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto measurer = std::make_shared<gfx::FixedTextMeasurer>();
    const gfx::TextMeasurerScope scope(measurer);
    const auto doc = ui::HtmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                             "http://partner.example/book/1.html");
    (void)doc.links();
    (void)doc.plainText();
    const auto layout = ui::HtmlLayout::layout(doc, 320);
    if (!std::isfinite(layout.height()) || layout.height() < 0) std::abort();
    for (const auto& f : layout.fragments()) {
        if (!std::isfinite(f.frame.origin.y) || f.frame.origin.y > layout.height() + 1) std::abort();
        (void)layout.linkAtPoint(gfx::Point{f.frame.origin.x + 1, f.frame.origin.y + 1});
    }
    return 0;
}
