// Opening a downloaded package the first time: decoding the 30-chapter package file into its archive,
// and the whole unpack (decode, unzip, clean-up) into its folder, beside its anchor: raw inflate of
// every entry of the same archive in memory, nothing written.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/Prose.h"
#include "bench/Ratios.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "reader/ReadLocalService.h"
#include "tests/reader/PackageFixture.h"

namespace {

// About 5,000 characters of prose per chapter, as a long web-novel chapter has, each chapter its own
// text: an archive compresses and inflates as a real book's does (a passage repeated through every
// chapter would make inflating nearly free and the archive a few kilobytes).
folia::test::ZipEntries longChapters() {
    folia::test::ZipEntries entries = folia::test::packageEntries("77", 1, 30, 30);
    size_t chapter = 0;
    for (auto& [name, body] : entries) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && name != "chapterinfo.xml" &&
            name != "bookcover.xml") {
            const std::string text = gfx::unicode::utf8(folia::bench::chineseProse(5000, 5000 * chapter++));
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
        archive_ = folia::test::zipBytes(longChapters());
        packageFile_ = folia::test::packageBytes(archive_);
    }
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    const std::string& packageFile() const { return packageFile_; }
    const std::string& archive() const { return archive_; }

private:
    std::filesystem::path home_;
    std::string packageFile_;
    std::string archive_;
};

uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + size_t(k)]);
    return v;
}

// Every entry of the archive inflated into memory, walking its local headers; the bytes inflated.
size_t inflateAll(const std::string& zip, std::string& out) {
    size_t at = 0, total = 0;
    while (at + 30 <= zip.size() && le(zip, at, 4) == 0x04034b50) {
        const uint32_t method = le(zip, at + 8, 2), packed = le(zip, at + 18, 4), size = le(zip, at + 22, 4);
        const size_t data = at + 30 + le(zip, at + 26, 2) + le(zip, at + 28, 2);
        out.resize(size);
        if (method == 8) {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        } else if (size > 0) {
            std::memcpy(out.data(), zip.data() + data, size);
        }
        total += size;
        at = data + packed;
    }
    return total;
}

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
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Anchor: raw inflate of the same archive's entries, in memory.
void BM_AnchorInflateArchive(benchmark::State& state) {
    BenchHome home;
    std::string out;
    if (inflateAll(home.archive(), out) == 0) state.SkipWithError("no entries inflated");
    for (auto _ : state) benchmark::DoNotOptimize(inflateAll(home.archive(), out));
}
BENCHMARK(BM_AnchorInflateArchive)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Second anchor, the floor the file system sets: the same inflate, each entry then written to a file of
// its own (open, write, close) in a fresh folder, without any check.
void BM_AnchorInflateAndWriteFiles(benchmark::State& state) {
    BenchHome home;
    const std::filesystem::path folder = fnd::Paths::home() / "plain";
    const std::string& zip = home.archive();
    std::string out;
    for (auto _ : state) {
        state.PauseTiming();
        fnd::Paths::removeTree(folder);
        state.ResumeTiming();
        std::filesystem::create_directories(folder);
        size_t at = 0;
        for (int k = 0; at + 30 <= zip.size() && le(zip, at, 4) == 0x04034b50; ++k) {
            const uint32_t packed = le(zip, at + 18, 4), size = le(zip, at + 22, 4);
            const size_t data = at + 30 + le(zip, at + 26, 2) + le(zip, at + 28, 2);
            out.resize(size);
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (FILE* f = std::fopen((folder / std::to_string(k)).c_str(), "wb")) {
                std::fwrite(out.data(), 1, out.size(), f);
                std::fclose(f);
            }
            at = data + packed;
        }
    }
}
BENCHMARK(BM_AnchorInflateAndWriteFiles)->Unit(benchmark::kMillisecond);

}  // namespace

// The unpack's share of raw inflate speed: the anchor's time over the unpack's; and the unpack's CPU
// time (all its threads) over that of inflating alone.
BENCH_RATIOS_MAIN({
    {"BM_UnpackPackage", "BM_AnchorInflateArchive", true, "2 or less (CPU of all threads)"},
    {"BM_AnchorInflateArchive", "BM_UnpackPackage", false, "0.5 or more (unpack at half of raw inflate)"},
    {"BM_AnchorInflateAndWriteFiles", "BM_UnpackPackage", false, "the file system's floor, for reference"},
})
