// Linked into every test and benchmark program, so each one runs the same however it is started:
// the time zone and locale the tests are written for, no proxy from the machine's environment (a
// test that wants one names it itself), the HTTP library set up before any test starts a thread, and
// the leak checker told about the font libraries, which keep their configuration and caches until the
// process ends.
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "net/NetworkLibrary.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libharfbuzz.so\n";
}

namespace {
const bool pinned = [] {
    setenv("TZ", "Asia/Shanghai", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(name);
    // Before main() on the main thread, so before any test starts a thread, as the app's main() does.
    net::startNetworkLibrary();
    return true;
}();
}  // namespace
