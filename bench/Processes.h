#pragma once
// Whole programs run by the benchmarks that time or weigh a process from the outside: the app and the
// sample server, started without a shell, their output discarded unless asked for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ScratchFolder.h"

extern char** environ;

namespace folia::bench {

// Starts a program with its output discarded (or its standard output into outFd); its pid, or 0.
inline pid_t spawn(const std::vector<std::string>& args, int outFd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Finished {
    int status = -1;            // the exit status; -1 when it did not exit by itself
    double peakResidentMB = 0;  // the process's own peak resident size
};

// Runs a program to its end.
inline Finished runToEnd(const std::vector<std::string>& args) {
    Finished out;
    const pid_t pid = spawn(args);
    if (pid == 0) return out;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return out;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.peakResidentMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return out;
}

inline int run(const std::vector<std::string>& args) {
    return runToEnd(args).status;
}

// What a program prints on its standard output, read to its end.
inline std::string outputOf(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = spawn(args, out[1]);
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    if (pid != 0) waitpid(pid, nullptr, 0);
    return text;
}

// The sample server on a free loopback port, with the configuration that points the app at it;
// stopped when the object goes.
class SampleServerProcess {
public:
    SampleServerProcess(const std::filesystem::path& config, std::vector<std::string> options = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {FOLIA_SAMPLE_SERVER, "--port", "0"};
        args.insert(args.end(), options.begin(), options.end());
        pid_ = spawn(args, out[1]);
        close(out[1]);
        std::string text;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ != 0 && port_.empty() && std::chrono::steady_clock::now() < until) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, size_t(n));
            if (auto at = text.find("listening on "); at != std::string::npos) {
                const auto end = text.find('\n', at);
                if (end != std::string::npos) port_ = text.substr(at + 13, end - at - 13);
            }
        }
        close(out[0]);
        if (!port_.empty() &&
            run({FOLIA_SAMPLE_SERVER, "--port", port_, "--write-config", config.string()}) != 0)
            port_.clear();
    }
    ~SampleServerProcess() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    SampleServerProcess(const SampleServerProcess&) = delete;
    SampleServerProcess& operator=(const SampleServerProcess&) = delete;

    bool running() const { return !port_.empty(); }
    const std::string& port() const { return port_; }

private:
    pid_t pid_ = 0;
    std::string port_;
};

// A new reader's first minutes as a script: the launch and its splash, the five-page guide swiped
// through, the home page, the first book of the newest updates opened and its cover page's guide tapped
// away. The benchmarks that run the app go on from there.
inline const std::string kFirstLaunchToCoverPage = R"(wait 3.7
drag 300 240 20 240 0.5
wait 0.5
drag 300 240 20 240 0.5
wait 0.5
drag 300 240 20 240 0.5
wait 0.5
drag 300 240 20 240 0.5
wait 0.5
tap 160 240
wait 1.5
expect text "最新更新"
tap 120 260
wait 1.5
expect text "开始阅读"
tap 160 240
wait 0.5
)";

// The app headless on a home, running a script, its screenshots into a folder.
inline std::vector<std::string> headlessReader(const std::filesystem::path& home,
                                               const std::filesystem::path& config,
                                               const std::filesystem::path& script,
                                               const std::filesystem::path& shots) {
    return {FOLIA_READER, "--home",   home.string(),   "--config", config.string(),
            "--headless", "--script", script.string(), "--shots",  shots.string()};
}

}  // namespace folia::bench
