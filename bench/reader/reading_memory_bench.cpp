// Memory of the app itself while it reads: folia-reader, headless, against the sample server on a free
// port whose chapters are 100,000 characters long (--chapter-length). A new reader's first launch goes
// through the guide to the home page, opens the first book of its list, starts reading and turns the
// pages one by one, every screen on the way and each page drawn at scale 2 (a screenshot each); past a
// chapter's end the next one comes. The figure is the process's peak resident size (the kernel's count for
// the finished child), after the first 100 pages and after 2,000, so that a long session that grows shows;
// beside it is the same program started only to refuse its arguments, whose libraries alone make up a large
// part of any peak.
//
// While the app runs its memory map is read every 50 ms, and the sample with the most resident memory
// is broken down: the heap, other anonymous memory (large allocations such as picture and screen
// surfaces, thread stacks), the fonts mapped, the program's own file, the shared libraries and other
// files mapped; the fonts and the libraries that hold the most are named with their share, since those
// two parts are the app's base rather than what its reading adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Processes.h"
#include "bench/Ratios.h"

namespace {

namespace fs = std::filesystem;

// The start of the session: the guide, the home page, the first book's cover page, its reading screen
// and the reading guide's tap, each screen drawn as a window draws it (a screenshot after every pause),
// so that the pictures and text of the screens passed on the way cost what they cost a reader.
std::string drawnOnTheWay(const std::string& script) {
    std::istringstream lines(script);
    std::string out, line;
    while (std::getline(lines, line)) {
        out += line + "\n";
        if (line.rfind("wait ", 0) == 0) out += "shot screen\n";
    }
    return out;
}

const std::string kToReading = drawnOnTheWay(folia::bench::kFirstLaunchToCoverPage + R"(tap "开始阅读"
wait 3
tap 160 240
wait 1
)");

// Resident kilobytes by kind of mapping, from /proc/PID/smaps.
struct Breakdown {
    std::map<std::string, long> kb;
    // Of the fonts and the libraries, by file.
    std::map<std::string, long> fileKb;
    long total() const {
        long t = 0;
        for (const auto& [kind, n] : kb) t += n;
        return t;
    }
};

const char* kindOf(const std::string& path) {
    if (path == "[heap]") return "heap";
    if (path.empty() || path[0] == '[') return "other anonymous";
    if (path.find("/fonts/") != std::string::npos) return "fonts";
    if (path == FOLIA_READER) return "program";
    if (path.find(".so") != std::string::npos) return "libraries";
    return "other files";
}

bool readBreakdown(pid_t pid, Breakdown& out) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    if (!in) return false;
    std::string line, kind = "other anonymous", file;
    while (std::getline(in, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            const long kb = std::stol(line.substr(4));
            out.kb[kind] += kb;
            if (kind == std::string("fonts") || kind == std::string("libraries")) out.fileKb[file] += kb;
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                   line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode [path]"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, path;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields >> std::ws, path);
            kind = kindOf(path);
            file = path.substr(path.rfind('/') + 1);
        }
    }
    return true;
}

struct Session {
    folia::bench::Finished finished;
    Breakdown largest;
};

// Runs the app to its end, sampling its memory map as it goes.
Session runSampled(const std::vector<std::string>& args) {
    Session session;
    const pid_t pid = folia::bench::spawn(args);
    if (pid == 0) return session;
    while (true) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            session.finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            session.finished.peakResidentMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
            return session;
        }
        if (done < 0) return session;
        Breakdown now;
        if (readBreakdown(pid, now) && now.total() > session.largest.total()) session.largest = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class ReadingSetUp {
public:
    static ReadingSetUp& shared() {
        static ReadingSetUp setUp;
        return setUp;
    }
    bool ready() const { return server_.running(); }
    const fs::path& config() const { return config_; }
    const fs::path& folder() const { return folder_.path(); }

private:
    ReadingSetUp()
        : config_(folder_.path() / "sample.plist"), server_(config_, {"--chapter-length", "100000"}) {}

    folia::bench::ScratchFolder folder_{"folia-reading-memory-bench"};
    fs::path config_;
    folia::bench::SampleServerProcess server_;
};

void readPages(benchmark::State& state, int pages) {
    auto& setUp = ReadingSetUp::shared();
    if (!setUp.ready()) {
        state.SkipWithError("the sample server did not start");
        return;
    }
    std::string script = kToReading;
    for (int i = 0; i < pages; ++i) script += "tap 290 300\nwait 0.4\nshot page\n";
    const fs::path scriptFile = setUp.folder() / ("read" + std::to_string(pages) + ".script");
    std::ofstream(scriptFile) << script;
    const fs::path home = setUp.folder() / ("home" + std::to_string(pages));
    Session session;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(home, ec);
        session = runSampled(
            folia::bench::headlessReader(home, setUp.config(), scriptFile, setUp.folder() / "shots"));
    }
    if (session.finished.status != 0) {
        state.SkipWithError("the reading session did not run through");
        return;
    }
    state.counters["peak_MB"] = session.finished.peakResidentMB;
    std::string parts;
    for (const auto& [kind, kb] : session.largest.kb) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f", parts.empty() ? "" : ", ", kind.c_str(), kb / 1024.0);
        parts += part;
    }
    std::printf(
        "memory: peak resident %.1f MB after %d pages (goal under 50 MB); the largest sample, %.1f MB: %s\n",
        session.finished.peakResidentMB, pages, session.largest.total() / 1024.0, parts.c_str());
    std::vector<std::pair<long, std::string>> files;
    for (const auto& [file, kb] : session.largest.fileKb) files.emplace_back(kb, file);
    std::sort(files.rbegin(), files.rend());
    std::string largest;
    for (size_t i = 0; i < files.size() && i < 12; ++i) {
        char part[160];
        std::snprintf(part, sizeof part, "%s%s %.1f", largest.empty() ? "" : ", ", files[i].second.c_str(),
                      files[i].first / 1024.0);
        largest += part;
    }
    std::printf("memory: the fonts and libraries holding most in that sample (MB, of %zu files): %s\n",
                files.size(), largest.c_str());
}

void BM_ReadTheFirst100Pages(benchmark::State& state) {
    readPages(state, 100);
}
BENCHMARK(BM_ReadTheFirst100Pages)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1)->UseRealTime();

void BM_Read2000Pages(benchmark::State& state) {
    readPages(state, 2000);
}
BENCHMARK(BM_Read2000Pages)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1)->UseRealTime();

// Anchor: the program started only to refuse an unknown argument.
void BM_AnchorProcessThatOnlyStarts(benchmark::State& state) {
    folia::bench::Finished finished;
    for (auto _ : state) finished = folia::bench::runToEnd({FOLIA_READER, "--only-start"});
    state.counters["peak_MB"] = finished.peakResidentMB;
}
BENCHMARK(BM_AnchorProcessThatOnlyStarts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_Read2000Pages", "BM_ReadTheFirst100Pages", false, "0: a long session keeps to its first pages' peak",
     "peak_MB"},
    {"BM_ReadTheFirst100Pages", "BM_AnchorProcessThatOnlyStarts", false, "what the app adds to its libraries",
     "peak_MB"},
})
