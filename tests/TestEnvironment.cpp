// Linked into every test and benchmark program, so each one runs the same however it is started:
// the time zone and locale the tests are written for, and the leak checker told about the font
// libraries, which keep their configuration and caches until the process ends.
#include <cstdlib>
#include <ctime>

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
    return true;
}();
}  // namespace
