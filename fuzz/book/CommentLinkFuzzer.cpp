// Sets arbitrary UTF-8 text (bytes that are not valid UTF-8 are left out: no reply the server-call layer
// hands on holds them) as a comment of the comment wall and checks the links found in it: every range lies
// inside the text; a title link is a "《…》" with no closing bracket or line break inside it and no address;
// an address link stands for an http or https address and covers the ASCII text it was found in. Then a
// finger is put on each of the first lines, the way a tap finds its link, with the fixed measurer so that the
// run needs no font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "book/JSTwitterCoreTextView.h"
#include "codec/Charset.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"

namespace {

bool lineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// Whether the text begins with the prefix, the letters of the text in either case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

void checkTitle(std::u16string_view title) {
    if (title.size() < 2 || title.front() != u'《' || title.back() != u'》') std::abort();
    for (char16_t c : title.substr(1, title.size() - 2))
        if (c == u'》' || lineBreak(c)) std::abort();
}

void checkAddress(const ui::TextLink& link, std::u16string_view found) {
    if (!startsWithNoCase(link.url, "http://") && !startsWithNoCase(link.url, "https://")) std::abort();
    for (char16_t c : found)
        if (c <= u' ' || c >= 0x7F) std::abort();
    const std::string text = gfx::unicode::utf8(found);
    if (link.url != text && link.url != "http://" + text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text =
        codec::textInCharset(std::string_view(reinterpret_cast<const char*>(data), size), "UTF-8");
    if (!text) return 0;
    static const auto measurer = std::make_shared<gfx::FixedTextMeasurer>();
    const gfx::TextMeasurerScope scope(measurer);
    static const auto view = ui::make<JSTwitterCoreTextView>(gfx::Rect(0, 35, 320, 100));
    view->setEdgeInsets(gfx::EdgeInsets{5, 5, 0, 0});
    view->setText(*text);

    const std::u16string units = gfx::unicode::utf16(view->text());
    for (const auto& link : view->links()) {
        if (link.range.length == 0 || link.range.location > units.size() ||
            link.range.length > units.size() - link.range.location)
            std::abort();
        const auto found = std::u16string_view(units).substr(link.range.location, link.range.length);
        if (link.url.empty())
            checkTitle(found);
        else
            checkAddress(link, found);
    }

    // A tap on each of the first lines, each of which lays the text out anew.
    const double lineHeight = measurer->lineHeight(view->font());
    int row = 0;
    for (const double x : {10.0, 150.0, 300.0}) {
        const ui::TextLink* link = view->linkAtPoint(gfx::Point{x, 5 + (row++ + 0.5) * lineHeight});
        if (link && (link < view->links().data() || link >= view->links().data() + view->links().size()))
            std::abort();
    }
    return 0;
}
