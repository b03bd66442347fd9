#pragma once
// One libcurl transfer handle with the settings every transfer of the app shares: no signals, http and
// https only (also across redirects, at most 5), no proxy for loopback.
#include <curl/curl.h>

#include <string>

#include "net/ErrorKind.h"

namespace net {

class EasyHandle {
public:
    EasyHandle();
    ~EasyHandle();
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;

    CURL* get() const { return curl_; }
    explicit operator bool() const { return curl_ != nullptr; }

    // Sets the URL and the shared options; false when curl refuses the URL.
    bool prepare(const std::string& url, double timeoutSeconds);
    // Text of the last failure (curl's own message when it gave one).
    std::string errorText(CURLcode code) const;

    // A URL is taken as given: it must be made of URL characters only, be http or https and name a host.
    static bool isAcceptableUrl(const std::string& url);
    static ErrorKind kindOf(CURLcode code);
    // Once per process, from any thread.
    static void globalInit();

private:
    CURL* curl_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace net
