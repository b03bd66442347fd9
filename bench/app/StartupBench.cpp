// Starting the app headless to the tab shell (a returning reader: an account stored, the guide seen),
// beside its anchor: the same program started only to refuse its arguments, which costs the process,
// the loading of its libraries and nothing of the app. A headless run draws only for a screenshot, so
// the start to the tab shell decodes no image; the start to a screenshot of the first frame is measured
// beside it, for reference: it decodes what that frame shows and writes the PNG. The start is measured
// on a home that has been through a launch (the settings it wrote, a history of 200 books, 200 covers
// in the image cache) and, as a second figure, on the empty home.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Ratios.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "store/data.h"

extern char** environ;

namespace {

class BenchHome {
public:
    BenchHome() {
        char pattern[] = "/tmp/folia-startup-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        fnd::Paths::setHome(path_ / "home");
        fnd::Defaults::resetStandard();
        fnd::Defaults::standard().setString("userid", "1234");
        fnd::Defaults::standard().setString("six_lead", "NO");
        fnd::Defaults::resetStandard();
        std::ofstream(path_ / "start.script") << "wait 4\nexpect label \"tab 0\"\n";
        std::ofstream(path_ / "frame.script") << "wait 4\nexpect label \"tab 0\"\nshot first\n";
    }
    // Takes the home through a launch, then adds a history and cached covers.
    void launchOnce(const std::vector<std::string>& args);
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs the program with its output discarded; its exit status.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> headlessArgs(const BenchHome& home, const char* script) {
    return {FOLIA_READER,
            "--home",
            (home.path() / "home").string(),
            "--config",
            FOLIA_SOURCE_DIR "/resources/config.plist",
            "--headless",
            "--script",
            (home.path() / script).string(),
            "--shots",
            (home.path() / "shots").string()};
}

void BenchHome::launchOnce(const std::vector<std::string>& args) {
    run(args);
    const auto home = path_ / "home";
    fnd::Paths::setHome(home);
    fnd::Defaults::resetStandard();
    {
        data store;
        store.initDataBase_fromFunc("AppDelegate");
        for (int i = 0; i < 200; ++i) {
            const std::string id = std::to_string(100000 + i);
            store
                .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                    id, "书名" + id, "2" + id, "第一百二十章 风起云涌", "作者", "1234",
                    "http://img.example/" + id + ".jpg", "12%", i, 0, "TurnPageViewController");
        }
    }
    const auto covers = home / "Library" / "Caches" / "ImageCache";
    std::filesystem::create_directories(covers);
    std::error_code ec;
    for (int i = 0; i < 200; ++i)
        std::filesystem::copy_file(FOLIA_BINARY_DIR "/bin/resources/defaultbookback@2x.png",
                                   covers / ("cover" + std::to_string(i)), ec);
    fnd::Defaults::resetStandard();
}

void startHeadless(benchmark::State& state, const char* script, bool launched) {
    BenchHome home;
    const auto args = headlessArgs(home, script);
    if (launched) home.launchOnce(args);
    if (run(args) != 0) state.SkipWithError("the start did not reach the tab shell");
    for (auto _ : state) benchmark::DoNotOptimize(run(args));
}

void BM_HeadlessStartToTabShell(benchmark::State& state) {
    startHeadless(state, "start.script", true);
}
BENCHMARK(BM_HeadlessStartToTabShell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessStartToTabShellOnAnEmptyHome(benchmark::State& state) {
    startHeadless(state, "start.script", false);
}
BENCHMARK(BM_HeadlessStartToTabShellOnAnEmptyHome)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessStartToFirstFrameShot(benchmark::State& state) {
    startHeadless(state, "frame.script", true);
}
BENCHMARK(BM_HeadlessStartToFirstFrameShot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the program started only to refuse an unknown argument.
void BM_AnchorProcessThatOnlyStarts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run({FOLIA_READER, "--only-start"}));
}
BENCHMARK(BM_AnchorProcessThatOnlyStarts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_HeadlessStartToTabShell", "BM_AnchorProcessThatOnlyStarts", false, "1.5 or less"},
    {"BM_HeadlessStartToTabShellOnAnEmptyHome", "BM_AnchorProcessThatOnlyStarts", false, "second figure"},
    {"BM_HeadlessStartToFirstFrameShot", "BM_AnchorProcessThatOnlyStarts", false, "for reference"},
})
