#include "net/NetworkLibrary.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

namespace {

// Made by the first start: a function's static, so that it is destroyed after every static made later
// (and after main() has returned), when the threads that send requests have been joined.
struct Library {
    Library() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~Library() { curl_global_cleanup(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

}  // namespace

void startNetworkLibrary() {
    static Library library;
}

}  // namespace net
