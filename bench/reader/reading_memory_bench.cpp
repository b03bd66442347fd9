// Memory while reading a long chapter: a 100,000-character chapter converted and cut into lines with
// the real font, then its pages made and drawn one after another at scale 2, as the reading screen
// turns through it. Prints the process's peak resident size (VmHWM) after the run, beside the peak
// of the same process before the chapter came (the fonts loaded, one page drawn).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "codec/Utf8.h"
#include "gfx/Image.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"
#include "reader/CutPage.h"
#include "reader/TurnLabel.h"
#include "ui/ImageView.h"

namespace {

// The process's peak resident size in MB, from /proc/self/status.
double peakResidentMB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::u16string longChapter(size_t characters) {
    std::string raw;
    if (std::ifstream in("/usr/share/games/fortunes/chinese.u8"); in) {
        std::stringstream ss;
        ss << in.rdbuf();
        raw = ss.str();
    }
    if (raw.empty()) raw = "话说天下大势，分久必合，合久必分。周末七国分争，并入于秦。";
    std::u16string kept;
    for (char16_t u : codec::utf16(raw))
        if (gfx::unicode::isCJK(u)) kept += u;
    std::u16string out;
    for (size_t used = 0, p = 0; used < characters; ++p) {
        const size_t length = std::min(characters - used, size_t(120 + (p * 37) % 181));
        out += u"\u3000\u3000";
        out += kept.substr(used % (kept.size() - length), length);
        out += u"<br><br>";
        used += length;
    }
    return out;
}

std::shared_ptr<ui::View> page(const std::shared_ptr<const std::u16string>& text,
                               const std::shared_ptr<TurnLabelLineArray>& lines, int first) {
    auto view = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, 480));
    view->setImage(gfx::Image::named("readBg.png"));
    auto label = ui::make<TurnLabel>(gfx::Rect(0, 46, 320, 434));
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::systemFont(18));
    label->setLineHeight(28);
    label->setLineRanges(lines);
    label->setTextColor(gfx::Color::rgb255(31, 30, 30));
    label->setContent(text);
    label->setFirstIndex(first);
    label->setLastIndex(std::min(first + 14, int(lines->size()) - 1));
    view->addSubview(label);
    return view;
}

void BM_ReadHundredThousandCharacterChapter(benchmark::State& state) {
    gfx::TextMeasurerScope scope(std::make_shared<gfx::PangoTextMeasurer>());
    gfx::Surface surface(320, 480, 2);
    {
        auto warmText = std::make_shared<const std::u16string>(u"床前明月光，疑是地上霜。");
        page(warmText, CutPage::cutLines(*warmText, gfx::Font::systemFont(18)), 0)->render(surface.canvas());
    }
    const double before = peakResidentMB();
    for (auto _ : state) {
        const std::u16string raw = longChapter(100000);
        auto text = std::make_shared<const std::u16string>(CutPage::replacingLineBreakTags(raw));
        auto lines = CutPage::cutLines(*text, gfx::Font::systemFont(18));
        for (int first = 0; first < int(lines->size()); first += 15 * 25) {
            // The page shown and its two neighbours, as a turn holds them.
            for (int k : {first - 15, first, first + 15}) {
                if (k < 0 || k >= int(lines->size())) continue;
                page(text, lines, k)->render(surface.canvas());
            }
        }
        benchmark::DoNotOptimize(surface.pixelAt(160, 240));
    }
    state.counters["peak_MB"] = peakResidentMB();
    state.counters["peak_MB_before_chapter"] = before;
    std::printf("memory: peak resident %.1f MB reading the chapter (%.1f MB before it; goal under 50 MB)\n",
                peakResidentMB(), before);
}
BENCHMARK(BM_ReadHundredThousandCharacterChapter)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
