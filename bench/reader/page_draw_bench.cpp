// Drawing one reading page at scale 2 as the reading screen builds it (the background picture, the
// chapter name and its rule, 16 lines of text in the page label, the page number), beside its anchor:
// the same lines drawn straight with Pango and Cairo on a plain background.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/Ratios.h"
#include "codec/Utf8.h"
#include "gfx/Image.h"
#include "gfx/PangoFonts.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"
#include "reader/CutPage.h"
#include "reader/TurnLabel.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace {

constexpr int kLines = 16;
constexpr double kLineHeight = 28;

std::u16string pageText() {
    std::string raw;
    if (std::ifstream in("/usr/share/games/fortunes/tang300.u8"); in) {
        std::stringstream ss;
        ss << in.rdbuf();
        raw = ss.str();
    }
    if (raw.empty()) raw = "话说天下大势，分久必合，合久必分。周末七国分争，并入于秦。";
    std::u16string kept;
    for (char16_t u : codec::utf16(raw))
        if (gfx::unicode::isCJK(u)) kept += u;
    return kept.substr(0, 16 * kLines);
}

std::shared_ptr<ui::View> readingPage(const std::shared_ptr<const std::u16string>& text,
                                      const std::shared_ptr<TurnLabelLineArray>& lines) {
    auto page = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, 480));
    page->setImage(gfx::Image::named("readBg.png"));
    auto name = ui::make<ui::Label>(gfx::Rect(30, 9.5, 260, 20));
    name->setText("第一百二十章 风起云涌");
    name->setFont(gfx::Font::systemFont(13));
    name->setBackgroundColor(gfx::Color::clear());
    page->addSubview(name);
    auto rule = ui::make<ui::View>(gfx::Rect(30, 35, 260, 1));
    rule->setBackgroundColor(gfx::Color::rgb255(177, 173, 167));
    page->addSubview(rule);
    auto label = ui::make<TurnLabel>(gfx::Rect(0, 36 + 10, 320, 434));
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::systemFont(18));
    label->setLineHeight(kLineHeight);
    label->setLineRanges(lines);
    label->setTextColor(gfx::Color::rgb255(31, 30, 30));
    label->setContent(text);
    label->setFirstIndex(0);
    label->setLastIndex(kLines - 1);
    page->addSubview(label);
    auto number = ui::make<ui::Label>(gfx::Rect(30, 455, 260, 15));
    number->setText("3/12");
    number->setFont(gfx::Font::systemFont(12));
    number->setBackgroundColor(gfx::Color::clear());
    number->setTextAlignment(gfx::TextAlignment::Center);
    page->addSubview(number);
    return page;
}

void BM_DrawReadingPage(benchmark::State& state) {
    gfx::TextMeasurerScope scope(std::make_shared<gfx::PangoTextMeasurer>());
    auto text = std::make_shared<const std::u16string>(pageText());
    auto lines = CutPage::cutLines(*text, gfx::Font::systemFont(18));
    auto page = readingPage(text, lines);
    gfx::Surface surface(320, 480, 2);
    for (auto _ : state) {
        surface.clear(gfx::Color::whiteColor());
        page->render(surface.canvas());
        benchmark::DoNotOptimize(surface.pixelAt(160, 240));
    }
}
BENCHMARK(BM_DrawReadingPage)->Unit(benchmark::kMillisecond);

// Anchor: the page's lines drawn straight, one Pango layout a line, on a filled background.
void BM_AnchorDrawLinesStraight(benchmark::State& state) {
    gfx::TextMeasurerScope scope(std::make_shared<gfx::PangoTextMeasurer>());
    const std::u16string text = pageText();
    auto lines = CutPage::cutLines(text, gfx::Font::systemFont(18));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    gfx::pangofonts::configure(pango_layout_get_context(layout));
    PangoAttrList* attrs = gfx::pangofonts::layoutAttributes();
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    auto desc = gfx::pangofonts::describe(gfx::Font::systemFont(18));
    pango_layout_set_font_description(layout, desc.get());
    std::vector<std::string> utf8;
    for (int k = 0; k < kLines && size_t(k) < lines->size(); ++k)
        utf8.push_back(codec::utf8(std::u16string_view(text).substr(
            size_t((*lines)[size_t(k)].startIndex()), size_t((*lines)[size_t(k)].lineLength()))));
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 241 / 255.0, 233 / 255.0, 210 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 31 / 255.0, 30 / 255.0, 30 / 255.0);
        for (size_t k = 0; k < utf8.size(); ++k) {
            cairo_move_to(cr, 25, 46 + double(k) * kLineHeight);
            pango_layout_set_text(layout, utf8[k].data(), int(utf8[k].size()));
            pango_cairo_show_layout(cr, layout);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_AnchorDrawLinesStraight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_DrawReadingPage", "BM_AnchorDrawLinesStraight", true, "3 or less"},
})
