// Runs a program against hosts where certainly nothing answers:
//   e2e-closed-port CONFIG_IN CONFIG_OUT PROGRAM [ARGS...]
// binds a loopback port without listening on it (a connection there is refused at once, whatever else
// runs on the machine), writes CONFIG_IN with every ":18080" turned into that port as CONFIG_OUT, runs
// PROGRAM ARGS... --config CONFIG_OUT while holding the port, and exits with the program's status.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: e2e-closed-port CONFIG_IN CONFIG_OUT PROGRAM [ARGS...]\n");
        return 2;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        std::perror("e2e-closed-port: no loopback port");
        return 2;
    }
    const std::string port = ":" + std::to_string(ntohs(addr.sin_port));

    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    if (!in || config.empty()) {
        std::fprintf(stderr, "e2e-closed-port: cannot read %s\n", argv[1]);
        return 2;
    }
    for (size_t at = config.find(":18080"); at != std::string::npos; at = config.find(":18080", at))
        config.replace(at, 6, port);
    std::ofstream(argv[2]) << config;

    std::vector<char*> args(argv + 3, argv + argc);
    std::string flag = "--config";
    args.push_back(flag.data());
    args.push_back(argv[2]);
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, args.data(), environ) != 0) {
        std::perror("e2e-closed-port: cannot run the program");
        return 2;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return 2;
    ::close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
