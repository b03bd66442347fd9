// Starting the app headless to the tab shell (a returning reader: an account stored, the guide seen),
// beside its anchor: the same program started only to refuse its arguments, which costs the process,
// the loading of its libraries and nothing of the app. A headless run draws only for a screenshot, so
// the start to the tab shell decodes no image; the start to a screenshot of the first frame is measured
// beside it, for reference: it decodes what that frame shows and writes the PNG.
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

void startHeadless(benchmark::State& state, const char* script) {
    BenchHome home;
    const auto args = headlessArgs(home, script);
    if (run(args) != 0) state.SkipWithError("the start did not reach the tab shell");
    for (auto _ : state) benchmark::DoNotOptimize(run(args));
}

void BM_HeadlessStartToTabShell(benchmark::State& state) {
    startHeadless(state, "start.script");
}
BENCHMARK(BM_HeadlessStartToTabShell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessStartToFirstFrameShot(benchmark::State& state) {
    startHeadless(state, "frame.script");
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
    {"BM_HeadlessStartToFirstFrameShot", "BM_AnchorProcessThatOnlyStarts", false, "for reference"},
})
