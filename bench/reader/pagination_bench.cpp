// Cutting a long chapter (about 10,000 Chinese characters in paragraphs, with "<br>" marks) into lines
// with the real font, with the width cache empty at every pass and with it filled.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"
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

// Chinese prose from fortunes-zh when installed, else a built-in passage, cut into paragraphs of 120
// to 300 characters, each indented with two ideographic spaces and closed by "<br><br>", as chapters
// arrive from the server.
std::u16string chapterText(size_t characters) {
    std::string raw;
    if (std::ifstream in("/usr/share/games/fortunes/tang300.u8"); in) {
        std::stringstream ss;
        ss << in.rdbuf();
        raw = ss.str();
    }
    if (raw.empty())
        raw =
            "话说天下大势，分久必合，合久必分。周末七国分争，并入于秦。及秦灭之后，楚、汉分争，又并入于汉。";
    std::u16string kept;
    for (char16_t u : codec::utf16(raw))
        if (gfx::unicode::isCJK(u)) kept += u;
    std::u16string out;
    size_t used = 0, paragraph = 0;
    while (used < characters) {
        size_t length = std::min(characters - used, size_t(120 + (paragraph * 37) % 181));
        out += u"\u3000\u3000";
        for (size_t k = 0; k < length; ++k) out += kept[(used + k) % kept.size()];
        out += u"<br><br>";
        used += length;
        ++paragraph;
    }
    return out;
}

void paginate(benchmark::State& state, bool cold) {
    BenchHome home;
    auto measurer = std::make_shared<gfx::PangoTextMeasurer>();
    gfx::TextMeasurerScope scope(measurer);
    const std::u16string text = chapterText(10000);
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

}  // namespace

BENCHMARK_MAIN();
