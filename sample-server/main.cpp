// folia-sample-server: the sample operator server.
//   --port N            serve on 127.0.0.1:N (0: a free port); prints "listening on PORT"
//   --write-config FILE write the app configuration that points at 127.0.0.1:N, and exit
//   --list-books        print the sample library, one book a line (id, name, author, chapters,
//                       packages, separated by tabs), and exit
//   --seed N            the seed the library is made from
//   --now SECONDS       the moment (seconds since 1970) the library's update and comment times count
//                       back from; "wall" for the wall clock at start-up. By default the headless app's
//                       start, 2025-12-18 00:00 UTC, so that headless runs show the same relative times
//   --fail ENDPOINT=MODE answer that endpoint with a failure (repeatable). ENDPOINT is a path or its last
//                       part, optionally with one query field ("bc_bbs.php?bbs=pinglun"); MODE is 500,
//                       empty, nonxml or never (no answer)
//   --outbox FILE       the app home's text-message outbox ("HOME/outbox.txt"): a binding or recovery
//                       SMS found there counts as received
//   --app-version N     the version code the version check answers (default 130313, one newer than the
//                       app's 130312)
//   --chapter-length N  every chapter N characters or just over, in whole paragraphs (the library's own
//                       are 2,000 to 8,000), for measuring the reader on long chapters
//   --state FILE        keep what the server learns (accounts, follows, collections, comments, tags,
//                       scores, reading history, feedback) in FILE, a property list written after each
//                       change and read at start; a file that is not one is refused and left as it is
//   --help              this text; the server starts with the demo account phone 13800138000,
//                       password 123456
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "SampleServer.h"

namespace {

int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: folia-sample-server [--port N] [--seed N] [--now SECONDS|wall]\n"
                 "                           [--fail ENDPOINT=500|empty|nonxml|never]...\n"
                 "                           [--outbox FILE] [--app-version N] [--chapter-length N]\n"
                 "                           [--state FILE] [--write-config FILE] [--list-books]\n"
                 "The server keeps accounts while it runs, and across runs in the --state file,\n"
                 "and starts with the demo account phone 13800138000, password 123456.\n");
    return 2;
}

bool parseNumber(const char* text, unsigned long long max, unsigned long long& out) {
    char* end = nullptr;
    if (*text < '0' || *text > '9') return false;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    const char* configFile = nullptr;
    bool listBooks = false;
    sample::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        unsigned long long number = 0;
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], 65535, number)) return usage();
            port = static_cast<int>(number);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], ~0ull, number)) return usage();
            options.seed = number;
        } else if (std::strcmp(argv[i], "--now") == 0 && i + 1 < argc) {
            if (std::strcmp(argv[++i], "wall") == 0) {
                options.now = static_cast<long long>(std::time(nullptr));
            } else if (parseNumber(argv[i], 1ull << 40, number)) {
                options.now = static_cast<long long>(number);
            } else {
                return usage();
            }
        } else if (std::strcmp(argv[i], "--fail") == 0 && i + 1 < argc) {
            const auto rule = sample::FailRule::parse(argv[++i]);
            if (!rule) return usage();
            options.failures.push_back(*rule);
        } else if (std::strcmp(argv[i], "--write-config") == 0 && i + 1 < argc) {
            configFile = argv[++i];
        } else if (std::strcmp(argv[i], "--outbox") == 0 && i + 1 < argc) {
            options.outboxFile = argv[++i];
        } else if (std::strcmp(argv[i], "--app-version") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], 999999999, number)) return usage();
            options.appVersion = std::to_string(number);
        } else if (std::strcmp(argv[i], "--chapter-length") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], 10000000, number) || number == 0) return usage();
            options.chapterLength = static_cast<int>(number);
        } else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
            options.stateFile = argv[++i];
            if (options.stateFile.empty()) return usage();
        } else if (std::strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--list-books") == 0) {
            listBooks = true;
        } else {
            return usage();
        }
    }

    if (listBooks) {
        const sample::Library library(options.seed, options.now, sample::Corpus::installed(),
                                      options.chapterLength);
        std::fputs(library.listing().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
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

    sample::SampleServer server(sample::SampleOperator{}, options);
    if (!server.stateProblem().empty())
        std::fprintf(stderr, "folia-sample-server: %s\n", server.stateProblem().c_str());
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
