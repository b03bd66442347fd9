// Opening a downloaded package: decoding the 30-chapter package file into its archive, and the whole
// unpack (decode, unzip, clean-up) into its folder, beside its anchor: raw inflate of every entry of
// the same archive in memory, nothing written. The unpack is measured in two placements: into a new
// home each time (a package opened the first time), and again and again into one home after the app
// has removed the package's folder and file (untimed), as after a deleted or evicted package.
//
// On a file system without a journal, making a file walks past every free inode of its group that was
// freed in the last seconds (minutes, while that part of the inode table waits to be written back),
// one lookup each. Unpacking again into one home, the loop's own removals leave about one removal's
// worth of such inodes to walk past, as a reader's removal does; the removal's freeing of blocks is
// done within its own calls, outside the timed part. A home in a group that other programs' short-lived
// files churn (a shared temporary folder) would instead measure their churn, not the package: the
// folder holding the homes carries the file system's top-folder hint, so that each home is placed in
// a group of its own, as a new top folder is.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/Prose.h"
#include "bench/Ratios.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "reader/ReadLocalService.h"
#include "store/data.h"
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

// The run's scratch folder, removed when the program ends, and the archive and package file measured.
class BenchHome {
public:
    static BenchHome& shared() {
        static BenchHome home;
        return home;
    }
    ~BenchHome() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    const std::string& packageFile() const { return packageFile_; }
    const std::string& archive() const { return archive_; }

    // A new home for the app, not used before in this run.
    void moveToNewHome() { fnd::Paths::setHome(newFolder()); }
    // A new empty folder.
    std::filesystem::path newFolder() {
        const std::filesystem::path folder = root_ / std::to_string(++folders_);
        std::error_code ec;
        std::filesystem::create_directory(folder, ec);
        return folder;
    }

private:
    BenchHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/folia-package-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        // Only a hint: where the file system has no such flag, the homes stay where they fall.
        const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_TOPDIR_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
        moveToNewHome();
        fnd::Log::setMinimumLevel(fnd::LogLevel::Warning);
        archive_ = folia::test::zipBytes(longChapters());
        packageFile_ = folia::test::packageBytes(archive_);
    }

    std::filesystem::path root_;
    std::string packageFile_;
    std::string archive_;
    unsigned long folders_ = 0;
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
    BenchHome& home = BenchHome::shared();
    folia::test::writePackageFile("77", "1", home.packageFile());
    for (auto _ : state) {
        auto payload = ReadLocalService::decode2Zip3OfBookidAndBagid("77", "1");
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * home.packageFile().size()));
}
BENCHMARK(BM_DecodePackageFile)->Unit(benchmark::kMillisecond);

// The timed part of opening a package: the reader's lookup decodes and unpacks it.
bool openPackage(benchmark::State& state) {
    if (ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", "第1-30章")) return true;
    state.SkipWithError("unpack failed");
    return false;
}

// Each iteration opens a downloaded package in a new home, as a reader opening one does: its package
// file is written (untimed), then decoded, unpacked into its new folder and deleted.
void BM_UnpackPackage(benchmark::State& state) {
    BenchHome& home = BenchHome::shared();
    for (auto _ : state) {
        state.PauseTiming();
        home.moveToNewHome();
        folia::test::writePackageFile("77", "1", home.packageFile());
        state.ResumeTiming();
        if (!openPackage(state)) break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * home.packageFile().size()));
}
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Each iteration opens the package again in one home kept for the repetition, after the folder of the
// last unpack and the package file were removed the way the app removes a deleted package (untimed).
void BM_UnpackPackageAgainInSameHome(benchmark::State& state) {
    BenchHome& home = BenchHome::shared();
    home.moveToNewHome();
    for (auto _ : state) {
        state.PauseTiming();
        data().deletefileBagid(std::string("77"), std::string("1"));
        folia::test::writePackageFile("77", "1", home.packageFile());
        state.ResumeTiming();
        if (!openPackage(state)) break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * home.packageFile().size()));
}
BENCHMARK(BM_UnpackPackageAgainInSameHome)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Anchor: raw inflate of the same archive's entries, in memory.
void BM_AnchorInflateArchive(benchmark::State& state) {
    BenchHome& home = BenchHome::shared();
    std::string out;
    if (inflateAll(home.archive(), out) == 0) state.SkipWithError("no entries inflated");
    for (auto _ : state) benchmark::DoNotOptimize(inflateAll(home.archive(), out));
}
BENCHMARK(BM_AnchorInflateArchive)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Second anchor, the floor the file system sets: the same inflate, each entry then written to a file of
// its own (open, write, close) in a new folder made in a new home, as the unpack makes its folder,
// without any check.
void BM_AnchorInflateAndWriteFiles(benchmark::State& state) {
    BenchHome& home = BenchHome::shared();
    const std::string& zip = home.archive();
    std::string out;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = home.newFolder() / "plain";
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
// time (all its threads) over that of inflating alone; in each placement.
BENCH_RATIOS_MAIN({
    {"BM_UnpackPackage", "BM_AnchorInflateArchive", true, "2 or less (CPU of all threads)"},
    {"BM_AnchorInflateArchive", "BM_UnpackPackage", false, "0.5 or more (unpack at half of raw inflate)"},
    {"BM_AnchorInflateAndWriteFiles", "BM_UnpackPackage", false, "the file system's floor, for reference"},
    {"BM_UnpackPackageAgainInSameHome", "BM_AnchorInflateArchive", true, "2 or less (CPU of all threads)"},
    {"BM_AnchorInflateArchive", "BM_UnpackPackageAgainInSameHome", false,
     "0.5 or more (unpack at half of raw inflate)"},
})
