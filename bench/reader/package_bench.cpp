// Opening a downloaded package the first time: decoding the 30-chapter package file into its archive,
// and the whole unpack (decode, temporary archive, unzip, clean-up) into its folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "reader/ReadLocalService.h"
#include "reader/package_fixture.h"

namespace {

// About 5,000 characters of text per chapter, as a long web-novel chapter has.
folia::test::ZipEntries longChapters() {
    folia::test::ZipEntries entries = folia::test::packageEntries("77", 1, 30, 30);
    std::string text;
    for (int i = 0; i < 250; ++i) text += "床前明月光，疑是地上霜。举头望明月，低头思故乡。<br>";
    for (auto& [name, body] : entries) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && name != "chapterinfo.xml" &&
            name != "bookcover.xml") {
            body = folia::test::chapterXml(name.substr(0, name.size() - 4), text, "", "");
        }
    }
    return entries;
}

class BenchHome {
public:
    BenchHome() {
        char pattern[] = "/tmp/folia-package-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        home_ = pattern;
        fnd::Paths::setHome(home_);
        fnd::Log::setMinimumLevel(fnd::LogLevel::Warning);
        packageFile_ = folia::test::packageBytes(folia::test::zipBytes(longChapters()));
    }
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    const std::string& packageFile() const { return packageFile_; }

private:
    std::filesystem::path home_;
    std::string packageFile_;
};

void BM_DecodePackageFile(benchmark::State& state) {
    BenchHome home;
    folia::test::writePackageFile("77", "1", home.packageFile());
    for (auto _ : state) {
        auto payload = ReadLocalService::decode2Zip3OfBookidAndBagid("77", "1");
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * home.packageFile().size()));
}
BENCHMARK(BM_DecodePackageFile)->Unit(benchmark::kMillisecond);

void BM_UnpackPackage(benchmark::State& state) {
    BenchHome home;
    const std::string folder = ReadLocalService::downloadsFolder() + "77_1_30";
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Paths::removeTree(folder);
        folia::test::writePackageFile("77", "1", home.packageFile());
        state.ResumeTiming();
        if (!ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", "第1-30章")) {
            state.SkipWithError("unpack failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * home.packageFile().size()));
}
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
