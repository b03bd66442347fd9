// Starting the app headless, as whole processes, beside two anchors: a process that only starts (a
// program of an empty main() that links nothing beyond the C library), and the same program
// as the app started only to refuse its arguments, which costs the process, the loading of every
// library the app links (libcurl and what it brings among them) and their set-up, and nothing of the
// app. The second is the limit the app's start is judged against; the first shows what the libraries
// cost.
//
// The returning reader's home is made the way a reader makes one: the sample server runs on a free
// port, and a first launch against it (a headless script) goes through the guide to the home page and
// its covers, opens two books' cover pages, downloads a package of each and reads a few pages; a
// history of 100 books is then saved as the reader's saves leave it. Each run starts on a fresh copy of
// that home (copied outside the timing), with the server still answering, and runs until the tab
// shell is up. A new user's first frame is the launch on an empty home up to the moment the window
// shows the splash; the start to a screenshot of the tab shell (what its first frame shows decoded and
// drawn, and written as a PNG) is measured beside them for reference.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Processes.h"
#include "bench/Ratios.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "store/data.h"

namespace {

namespace fs = std::filesystem;
using folia::bench::run;

// A new reader's first launch against the sample server: the guide, the home page with its covers, two
// books' cover pages with a package of each downloaded, a few pages read, the shelf's downloads.
const std::string kFirstLaunch = folia::bench::kFirstLaunchToCoverPage + R"(tap "下载"
wait 2
tap 160 240
wait 0.5
tap "1-12"
wait 5
tap label "back"
wait 1.5
tap 120 370
wait 1.5
tap "下载"
wait 2
tap "1-9"
wait 5
tap "开始阅读"
wait 3
tap 160 240
wait 1
tap 290 300
wait 0.8
tap 290 300
wait 0.8
tap 160 240
wait 1
tap 35 42
wait 1.5
tap label "back"
wait 1.5
tap label "tab 2"
wait 1
tap 160 240
wait 0.5
tap "下载管理"
wait 1
expect text "1-12"
tap 160 240
wait 0.5
)";

// The start of a returning reader: the splash, its fade, the tab shell.
constexpr const char* kToTabShell = "wait 3.1\nexpect label \"tab 0\"\n";
constexpr const char* kToTabShellShot = "wait 3.1\nexpect label \"tab 0\"\nshot first\n";
// A new user's launch has put the splash in the window: the first frame is ready to draw.
constexpr const char* kToFirstFrame = "expect no label \"tab 0\"\n";

// The books of the sample library: id, name, author, as its --list-books prints them.
struct Book {
    std::string id, name, author;
};

std::vector<Book> sampleBooks() {
    std::vector<Book> books;
    std::istringstream lines(folia::bench::outputOf({FOLIA_SAMPLE_SERVER, "--list-books"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Book b;
        if (std::getline(fields, b.id, '\t') && std::getline(fields, b.name, '\t') &&
            std::getline(fields, b.author, '\t'))
            books.push_back(b);
    }
    return books;
}

fs::path writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    return path;
}

// The server, the configuration and the returning reader's home, made once for all the benchmarks.
class UsedHome {
public:
    static UsedHome& shared() {
        static UsedHome home;
        return home;
    }

    bool ready() const { return ready_; }
    const fs::path& config() const { return config_; }
    const fs::path& home() const { return home_; }
    const fs::path& folder() const { return folder_.path(); }

private:
    UsedHome() : config_(folder_.path() / "sample.plist"), server_(config_), home_(folder_.path() / "used") {
        if (!server_.running()) return;
        const auto script = writeFile(folder_.path() / "first-launch.script", kFirstLaunch);
        if (run(folia::bench::headlessReader(home_, config_, script, folder_.path() / "shots")) != 0) return;
        addHistory();
        ready_ = true;
    }

    // A history of 100 books, saved as the reading screen saves a position (the newest last).
    void addHistory() {
        const auto books = sampleBooks();
        if (books.empty()) return;
        fnd::Paths::setHome(home_);
        fnd::Defaults::resetStandard();
        const std::string userid = fnd::Defaults::standard().stringForKey("userid").value_or("");
        data store;
        for (int i = 0; i < 100; ++i) {
            const Book& b = books[size_t(i) % books.size()];
            const std::string id = i < int(books.size()) ? b.id : "9" + std::to_string(10000 + i);
            store
                .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                    id, b.name, id + "0001", "第1章", b.author, userid,
                    "http://127.0.0.1:" + server_.port() + "/covers/" + b.id + ".png", "12%", 3 * i, 0,
                    "TurnPageViewController");
        }
        fnd::Defaults::resetStandard();
    }

    folia::bench::ScratchFolder folder_{"folia-startup-bench"};
    fs::path config_;
    folia::bench::SampleServerProcess server_;
    fs::path home_;
    bool ready_ = false;
};

void copyHome(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove_all(to, ec);
    if (!from.empty()) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
}

// Runs the app on a fresh copy of the returning reader's home, or on an empty home, for each
// iteration; only the process is timed.
void startOn(benchmark::State& state, bool used, const char* name, const char* scriptText) {
    auto& used_home = UsedHome::shared();
    if (!used_home.ready()) {
        state.SkipWithError("the sample server or the first launch did not work");
        return;
    }
    const auto& folder = used_home.folder();
    const auto script = writeFile(folder / (std::string(name) + ".script"), scriptText);
    const auto home = folder / "run";
    const auto args = folia::bench::headlessReader(home, used_home.config(), script, folder / "shots-run");
    const fs::path from = used ? used_home.home() : fs::path();
    copyHome(from, home);
    if (run(args) != 0) state.SkipWithError("the start did not get where its script expects");
    for (auto _ : state) {
        state.PauseTiming();
        copyHome(from, home);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(args));
    }
}

void BM_ReturningReaderStartToTabShell(benchmark::State& state) {
    startOn(state, true, "tab-shell", kToTabShell);
}
BENCHMARK(BM_ReturningReaderStartToTabShell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NewUserStartToFirstFrame(benchmark::State& state) {
    startOn(state, false, "first-frame", kToFirstFrame);
}
BENCHMARK(BM_NewUserStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReturningReaderStartToTabShellShot(benchmark::State& state) {
    startOn(state, true, "tab-shell-shot", kToTabShellShot);
}
BENCHMARK(BM_ReturningReaderStartToTabShellShot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: a process that only starts, linked with nothing of the app's.
void BM_AnchorProcessThatOnlyStarts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run({STARTUP_ANCHOR}));
}
BENCHMARK(BM_AnchorProcessThatOnlyStarts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: a process that only starts with the app's libraries loaded, the app's program itself
// refusing an unknown argument.
void BM_AnchorProcessThatOnlyStartsWithTheAppsLibraries(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run({FOLIA_READER, "--only-start"}));
}
BENCHMARK(BM_AnchorProcessThatOnlyStartsWithTheAppsLibraries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_ReturningReaderStartToTabShell", "BM_AnchorProcessThatOnlyStartsWithTheAppsLibraries", false,
     "1.5 or less"},
    {"BM_NewUserStartToFirstFrame", "BM_AnchorProcessThatOnlyStartsWithTheAppsLibraries", false, "2 or less"},
    {"BM_ReturningReaderStartToTabShellShot", "BM_AnchorProcessThatOnlyStartsWithTheAppsLibraries", false,
     "for reference"},
    {"BM_AnchorProcessThatOnlyStartsWithTheAppsLibraries", "BM_AnchorProcessThatOnlyStarts", false,
     "for reference: what loading the libraries costs"},
    {"BM_ReturningReaderStartToTabShell", "BM_AnchorProcessThatOnlyStarts", false, "for reference"},
    {"BM_NewUserStartToFirstFrame", "BM_AnchorProcessThatOnlyStarts", false, "for reference"},
})
