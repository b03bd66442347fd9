// An HTTP proxy for the end-to-end runs: e2e-proxy UPSTREAM_PORT prints "listening on PORT", carries
// every request it is sent to 127.0.0.1:UPSTREAM_PORT whatever host the request names, and on SIGTERM
// prints the host of each request it carried, one a line, and exits.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/LoopbackProxy.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e-proxy UPSTREAM_PORT\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Blocked before the proxy's threads start, so that they inherit the mask and the signal waits here.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    folia::test::LoopbackProxy proxy(std::atoi(argv[1]));
    if (proxy.port() == 0) {
        std::fprintf(stderr, "e2e-proxy: no loopback port\n");
        return 2;
    }
    std::printf("listening on %d\n", proxy.port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    for (const auto& target : proxy.targets()) std::printf("%s\n", target.c_str());
    return 0;
}
