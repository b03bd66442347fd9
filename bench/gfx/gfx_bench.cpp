// Drawing a reading page and measuring chapter text one character at a time, with the real fonts.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Prose.h"
#include "gfx/Canvas.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"

namespace {

// The corpus's ideographs, repeated to the length asked for.
std::u16string chineseText(size_t length) {
    const std::u16string& kept = folia::bench::chineseIdeographs();
    std::u16string out;
    while (out.size() < length) out += kept.substr(0, length - out.size());
    return out;
}

void BM_DrawChineseScreen(benchmark::State& state) {
    gfx::TextMeasurerScope scope(std::make_shared<gfx::PangoTextMeasurer>());
    gfx::Font font = gfx::Font::systemFont(18);
    const double lineHeight = 28;
    const int perLine = 14, lines = 16;
    std::u16string text = chineseText(size_t(perLine * lines));
    gfx::Surface surface(320, 480, 2);
    for (auto _ : state) {
        surface.clear(gfx::Color::rgb255(240, 235, 220));
        auto& canvas = surface.canvas();
        for (int k = 0; k < lines; ++k) {
            std::u16string_view line = std::u16string_view(text).substr(size_t(k * perLine), size_t(perLine));
            canvas.drawStringInWidth(line, {25, 42 + k * lineHeight}, 270, font,
                                     gfx::Color::rgb255(31, 30, 30));
        }
        benchmark::DoNotOptimize(surface.pixelAt(160, 240));
    }
    state.SetItemsProcessed(state.iterations() * perLine * lines);
}
BENCHMARK(BM_DrawChineseScreen)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
