// folia-sample-server: the sample operator server.
//   --port N            serve on 127.0.0.1:N (0: a free port); prints "listening on PORT"
//   --write-config FILE write the app configuration that points at 127.0.0.1:N, and exit
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SampleServer.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: folia-sample-server [--port N] [--write-config FILE]\n");
    return 2;
}

bool parsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    const char* configFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            if (!parsePort(argv[++i], port)) return usage();
        } else if (std::strcmp(argv[i], "--write-config") == 0 && i + 1 < argc) {
            configFile = argv[++i];
        } else {
            return usage();
        }
    }

    if (configFile) {
        if (port == 0) {
            std::fprintf(stderr, "folia-sample-server: --write-config needs --port with a fixed port\n");
            return 2;
        }
        std::ofstream out(configFile, std::ios::binary | std::ios::trunc);
        out << sample::SampleOperator{}.configPlist(port);
        out.close();
        if (!out) {
            std::fprintf(stderr, "folia-sample-server: cannot write %s\n", configFile);
            return 1;
        }
        return 0;
    }

    sample::SampleServer server;
    const int bound = server.start(port);
    if (bound < 0) {
        std::fprintf(stderr, "folia-sample-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on %d\n", bound);
    std::fflush(stdout);
    server.wait();
    return 0;
}
