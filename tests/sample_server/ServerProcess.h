#pragma once
// The sample server program run as a child process on a port of its choosing: what it wrote on stderr
// goes to a file, and the port is read from the line it prints first. Stopped when the object goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace folia::test {

class ServerProcess {
public:
    // `arguments` follow "--port 0"; port stays 0 when the server did not say where it listens.
    explicit ServerProcess(const std::vector<std::string>& arguments,
                           const std::filesystem::path& errorFile = "/dev/null") {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> args = {FOLIA_SAMPLE_SERVER, "--port", "0"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        ::close(out[0]);
        EXPECT_EQ(line.rfind("listening on ", 0), 0u) << line;
        if (line.rfind("listening on ", 0) == 0) port = std::stoi(line.substr(13));
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port = 0;

private:
    pid_t pid_ = 0;
};

}  // namespace folia::test
