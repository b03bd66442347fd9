// Drawing a reading page and measuring chapter text one character at a time, with the real fonts, each
// beside the same done with the text libraries directly: the page's lines drawn by Pango into a Cairo
// image of the same size and scale, one layout kept and its text set line by line; the characters'
// widths summed from a filled hash map (a warm cache); and every distinct character measured in a
// layout of its own (the cold cache, which measures a character the first time it is asked for); and
// comments wrapped to a list's width by the measurer's line-breaking rules, beside a Pango layout of that
// width wrapping them.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/Prose.h"
#include "bench/Ratios.h"
#include "gfx/Canvas.h"
#include "gfx/PangoFonts.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"

namespace {

// The corpus's ideographs, repeated to the length asked for.
std::u16string chineseText(size_t length) {
    const std::u16string& kept = folia::bench::chineseIdeographs();
    std::u16string out;
    while (out.size() < length) out += kept.substr(0, length - out.size());
    return out;
}

constexpr double kLineHeight = 28;
constexpr int kPerLine = 14, kLines = 16;

void BM_DrawChineseScreen(benchmark::State& state) {
    gfx::TextMeasurerScope scope(std::make_shared<gfx::PangoTextMeasurer>());
    gfx::Font font = gfx::Font::systemFont(18);
    std::u16string text = chineseText(size_t(kPerLine * kLines));
    gfx::Surface surface(320, 480, 2);
    for (auto _ : state) {
        surface.clear(gfx::Color::rgb255(240, 235, 220));
        auto& canvas = surface.canvas();
        for (int k = 0; k < kLines; ++k) {
            std::u16string_view line =
                std::u16string_view(text).substr(size_t(k * kPerLine), size_t(kPerLine));
            canvas.drawStringInWidth(line, {25, 42 + k * kLineHeight}, 270, font,
                                     gfx::Color::rgb255(31, 30, 30));
        }
        benchmark::DoNotOptimize(surface.pixelAt(160, 240));
    }
    state.SetItemsProcessed(state.iterations() * kPerLine * kLines);
}
BENCHMARK(BM_DrawChineseScreen)->Unit(benchmark::kMillisecond);

// A Pango layout of the app's font settings on a context of its own, its font that of `font`.
struct PlainLayout {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = nullptr;

    explicit PlainLayout(const gfx::Font& font) {
        gfx::pangofonts::configure(context);
        layout = pango_layout_new(context);
        PangoAttrList* attrs = gfx::pangofonts::layoutAttributes();
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        auto desc = gfx::pangofonts::describe(font);
        pango_layout_set_font_description(layout, desc.get());
    }
    ~PlainLayout() {
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(map);
    }
    PlainLayout(const PlainLayout&) = delete;
    PlainLayout& operator=(const PlainLayout&) = delete;
};

// Anchor: the same lines drawn by Pango into a Cairo image of the same size at scale 2.
void BM_AnchorPangoDrawScreen(benchmark::State& state) {
    const gfx::Font font = gfx::Font::systemFont(18);
    const std::u16string text = chineseText(size_t(kPerLine * kLines));
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(image);
    cairo_scale(cr, 2, 2);
    PangoContext* context = pango_cairo_create_context(cr);
    gfx::pangofonts::configure(context);
    PangoLayout* layout = pango_layout_new(context);
    PangoAttrList* attrs = gfx::pangofonts::layoutAttributes();
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    auto desc = gfx::pangofonts::describe(font);
    pango_layout_set_font_description(layout, desc.get());
    std::string lines[kLines];
    for (int k = 0; k < kLines; ++k)
        lines[k] =
            gfx::unicode::utf8(std::u16string_view(text).substr(size_t(k * kPerLine), size_t(kPerLine)));
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 240 / 255.0, 235 / 255.0, 220 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 31 / 255.0, 30 / 255.0, 30 / 255.0);
        for (int k = 0; k < kLines; ++k) {
            pango_layout_set_text(layout, lines[k].data(), int(lines[k].size()));
            cairo_move_to(cr, 25, 42 + k * kLineHeight);
            pango_cairo_show_layout(cr, layout);
        }
        cairo_surface_flush(image);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(image)[4 * (480 * 640 + 320)]);
    }
    g_object_unref(layout);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_AnchorPangoDrawScreen)->Unit(benchmark::kMillisecond);

void measureCharacters(benchmark::State& state, bool cold) {
    gfx::PangoTextMeasurer measurer;
    gfx::Font font = gfx::Font::systemFont(18);
    std::u16string text = chineseText(10000);
    for (char16_t u : text) measurer.widthOfCharacter(u, font);
    for (auto _ : state) {
        if (cold) measurer.clearCache();
        double width = 0;
        for (char16_t u : text) width += measurer.widthOfCharacter(u, font);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

void BM_MeasureTenThousandCharactersCold(benchmark::State& state) {
    measureCharacters(state, true);
}
void BM_MeasureTenThousandCharactersWarm(benchmark::State& state) {
    measureCharacters(state, false);
}
BENCHMARK(BM_MeasureTenThousandCharactersCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureTenThousandCharactersWarm)->Unit(benchmark::kMicrosecond);

// Anchor: the same characters' widths summed from a filled hash map.
void BM_AnchorSumFromHashMap(benchmark::State& state) {
    gfx::PangoTextMeasurer measurer;
    const gfx::Font font = gfx::Font::systemFont(18);
    const std::u16string text = chineseText(10000);
    std::unordered_map<char16_t, double> widths;
    for (char16_t u : text) widths.emplace(u, measurer.measureUncached(u, font));
    for (auto _ : state) {
        double sum = 0;
        for (char16_t u : text) sum += widths.find(u)->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnchorSumFromHashMap)->Unit(benchmark::kMicrosecond);

// Anchor: every distinct character of the text set alone in a Pango layout and its width read, as the
// cold cache measures each character the first time.
void BM_AnchorPangoLayoutPerDistinctCharacter(benchmark::State& state) {
    const gfx::Font font = gfx::Font::systemFont(18);
    const std::u16string text = chineseText(10000);
    std::vector<std::string> distinct;
    std::unordered_set<char16_t> seen;
    for (char16_t u : text)
        if (seen.insert(u).second) distinct.push_back(gfx::unicode::utf8(std::u16string(1, u)));
    PlainLayout plain(font);
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& c : distinct) {
            pango_layout_set_text(plain.layout, c.data(), int(c.size()));
            PangoRectangle logical;
            pango_layout_get_extents(plain.layout, nullptr, &logical);
            sum += logical.width / double(PANGO_SCALE);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnchorPangoLayoutPerDistinctCharacter)->Unit(benchmark::kMillisecond);

// Comments as the comment list and the comment wall show them: paragraphs of prose with its punctuation,
// a title in brackets at the end of each, wrapped to the list's width by the shared measurer's rules
// (widths already measured, as they are once the list has been on screen).
std::vector<std::u16string> comments() {
    std::vector<std::u16string> out;
    const std::u16string prose = folia::bench::chineseProse(6000);
    size_t from = 0;
    while (from < prose.size()) {
        size_t end = prose.find(u"<br><br>", from);
        if (end == std::u16string::npos) end = prose.size();
        out.push_back(prose.substr(from, end - from) + u"推荐《官道沉浮》");
        from = end + 8;
    }
    return out;
}

constexpr double kCommentWidth = 280;

void BM_WrapComments(benchmark::State& state) {
    gfx::PangoTextMeasurer measurer;
    const gfx::Font font = gfx::Font::systemFont(14);
    const std::vector<std::u16string> texts = comments();
    size_t characters = 0;
    for (const auto& t : texts) {
        characters += t.size();
        measurer.layoutLines(t, font, kCommentWidth, gfx::LineBreakMode::WordWrap);
    }
    for (auto _ : state) {
        size_t lines = 0;
        for (const auto& t : texts)
            lines += measurer.layoutLines(t, font, kCommentWidth, gfx::LineBreakMode::WordWrap).size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(characters));
}
BENCHMARK(BM_WrapComments)->Unit(benchmark::kMicrosecond);

// Anchor: the same comments wrapped by a Pango layout of that width, its lines counted.
void BM_AnchorPangoWrapComments(benchmark::State& state) {
    const gfx::Font font = gfx::Font::systemFont(14);
    std::vector<std::string> texts;
    for (const auto& t : comments()) texts.push_back(gfx::unicode::utf8(t));
    PlainLayout plain(font);
    pango_layout_set_width(plain.layout, int(kCommentWidth * PANGO_SCALE));
    pango_layout_set_wrap(plain.layout, PANGO_WRAP_WORD_CHAR);
    for (auto _ : state) {
        size_t lines = 0;
        for (const std::string& t : texts) {
            pango_layout_set_text(plain.layout, t.data(), int(t.size()));
            lines += size_t(pango_layout_get_line_count(plain.layout));
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_AnchorPangoWrapComments)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_DrawChineseScreen", "BM_AnchorPangoDrawScreen", true, "1.5 or less"},
    {"BM_MeasureTenThousandCharactersWarm", "BM_AnchorSumFromHashMap", true, "5 or less"},
    {"BM_MeasureTenThousandCharactersCold", "BM_AnchorPangoLayoutPerDistinctCharacter", true, "1.5 or less"},
    {"BM_WrapComments", "BM_AnchorPangoWrapComments", true, "0.1 or less"},
})
