// The settings store rewrites its whole file on every write, and a usage counter is written on every
// counted action: these measure that write and the parse at start-up for a store of realistic size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace {

// A home of its own with a settings file of about the app's size: 58 counters and a dozen other keys.
class BenchHome {
public:
    BenchHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "folia-bench-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        dir_ = made ? made : tmpl;
        fnd::Paths::setHome(dir_);
        fnd::Defaults::resetStandard();
        auto& d = fnd::Defaults::standard();
        for (int i = 0; i < 58; ++i) d.setInteger("pv_" + std::to_string(i), i);
        for (const char* key : {"userid", "session", "nickname", "mobile", "email", "token", "FontLevel",
                                "FontSize", "LineHeight", "LightValue", "saveUrl", "isupdate"})
            d.setString(key, "value of " + std::string(key));
        d.setArray("squaredomainsGroup", {"a.example", "b.example", "c.example"});
    }
    ~BenchHome() {
        fnd::Defaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

void BM_DefaultsCounterWrite(benchmark::State& state) {
    BenchHome home;
    auto& d = fnd::Defaults::standard();
    long long n = 0;
    for (auto _ : state) d.setInteger("pv_7", ++n);
}
BENCHMARK(BM_DefaultsCounterWrite);

void BM_DefaultsLoad(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        fnd::Defaults::resetStandard();
        benchmark::DoNotOptimize(fnd::Defaults::standard().integerForKey("pv_57"));
    }
}
BENCHMARK(BM_DefaultsLoad);

void BM_PlistWrite(benchmark::State& state) {
    BenchHome home;
    auto value = fnd::Plist::readFile(fnd::Defaults::standard().file());
    for (auto _ : state) benchmark::DoNotOptimize(fnd::Plist::write(*value));
}
BENCHMARK(BM_PlistWrite);

}  // namespace

BENCHMARK_MAIN();
