// Cutting a long chapter (about 10,000 Chinese characters in paragraphs, with "<br>" marks) into lines
// with the real font, with the width cache empty at every pass and with it filled, each beside the
// anchor it is judged against: summing the same characters' cached advances from a hash map, one Pango
// layout per character, and shaping every distinct character of the chapter in one layout.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "bench/Prose.h"
#include "bench/Ratios.h"
#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "gfx/PangoFonts.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "reader/CutPage.h"

namespace {

// A home of its own for the settings the cutter reads, removed when the program ends.
class BenchHome {
public:
    BenchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "folia-bench-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
        fnd::Paths::setHome(path_);
        fnd::Defaults::resetStandard();
        fnd::Defaults::standard().setString("FontSize", "18");
    }
    ~BenchHome() {
        fnd::Defaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

void paginate(benchmark::State& state, bool cold) {
    BenchHome home;
    auto measurer = std::make_shared<gfx::PangoTextMeasurer>();
    gfx::TextMeasurerScope scope(measurer);
    const std::u16string text = folia::bench::chineseProse(10000);
    size_t lines = CutPage::sharedCutPage().resolveFromFunc(std::u16string_view(text), "Bench")->size();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            measurer->clearCache();
            state.ResumeTiming();
        }
        auto cut = CutPage::sharedCutPage().resolveFromFunc(std::u16string_view(text), "Bench");
        benchmark::DoNotOptimize(cut->data());
    }
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

void BM_PaginateChapterColdCache(benchmark::State& state) {
    paginate(state, true);
}
void BM_PaginateChapterWarmCache(benchmark::State& state) {
    paginate(state, false);
}
BENCHMARK(BM_PaginateChapterColdCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginateChapterWarmCache)->Unit(benchmark::kMillisecond);

// The chapter as the cutter walks it: the tags replaced by newlines.
std::u16string benchChapter() {
    return CutPage::replacingLineBreakTags(folia::bench::chineseProse(10000));
}

// Anchor: the chapter's characters' advances summed from a filled hash map.
void BM_AnchorSumCachedAdvances(benchmark::State& state) {
    gfx::PangoTextMeasurer measurer;
    const gfx::Font font = gfx::Font::systemFont(18);
    const std::u16string text = benchChapter();
    std::unordered_map<char32_t, double> widths;
    for (char16_t u : text) widths.emplace(u, measurer.measureUncached(u, font));
    for (auto _ : state) {
        double sum = 0;
        for (char16_t u : text) sum += widths.find(u)->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnchorSumCachedAdvances)->Unit(benchmark::kMicrosecond);

// Anchor: one Pango layout for every character of the chapter, nothing cached.
void BM_AnchorLayoutPerCharacter(benchmark::State& state) {
    gfx::PangoTextMeasurer measurer;
    const gfx::Font font = gfx::Font::systemFont(18);
    const std::u16string text = benchChapter();
    for (auto _ : state) {
        double sum = 0;
        for (char16_t u : text)
            if (u != u'\n') sum += measurer.measureUncached(u, font);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnchorLayoutPerCharacter)->Unit(benchmark::kMillisecond);

// Anchor: every distinct character of the chapter shaped in one layout, its width read from the glyphs.
void BM_AnchorShapeDistinctInOneLayout(benchmark::State& state) {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::pangofonts::configure(context);
    PangoLayout* layout = pango_layout_new(context);
    PangoAttrList* attrs = gfx::pangofonts::layoutAttributes();
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    auto desc = gfx::pangofonts::describe(gfx::Font::systemFont(18));
    pango_layout_set_font_description(layout, desc.get());
    const std::u16string text = benchChapter();
    for (auto _ : state) {
        std::unordered_set<char16_t> seen;
        std::u16string distinct;
        for (char16_t u : text)
            if (u != u'\n' && seen.insert(u).second) distinct += u;
        const std::string utf8 = codec::utf8(distinct);
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
        std::unordered_map<char32_t, double> widths;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            if (run == nullptr) continue;
            const char* base = pango_layout_get_text(layout) + run->item->offset;
            for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
                const char* at = base + run->glyphs->log_clusters[g];
                widths[g_utf8_get_char(at)] += run->glyphs->glyphs[g].geometry.width / double(PANGO_SCALE);
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);
        benchmark::DoNotOptimize(widths.size());
    }
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_AnchorShapeDistinctInOneLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_PaginateChapterWarmCache", "BM_AnchorSumCachedAdvances", true, "5 or less"},
    {"BM_PaginateChapterWarmCache", "BM_AnchorLayoutPerCharacter", true, "0.001 or less"},
    {"BM_PaginateChapterColdCache", "BM_AnchorShapeDistinctInOneLayout", true, "2 or less"},
})
