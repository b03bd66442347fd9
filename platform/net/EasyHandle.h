#pragma once
// One libcurl transfer with the settings every transfer of the app shares: no signals, http and https
// only (also across redirects, at most 5), TLS 1.2 or later with the peer's certificate checked against
// the trust store and its host, transfer codings decoded, and the proxy the environment names. It also
// reads the heads of the replies as they come, so that what the app learns of a reply is the final
// response's (not a redirect's or an interim 1xx's) and a head the app will not take stops the transfer.
#include <curl/curl.h>

#include <string>
#include <utility>
#include <vector>

#include "net/ErrorKind.h"

namespace net {

class EasyHandle {
public:
    struct Options {
        bool followRedirects = true;
        // Offer gzip and deflate and hand the body on decoded; a reply in another coding fails.
        bool decodeContent = true;
        // Stop a reply whose head announces more than this; 0: no limit.
        long long maxBodyBytes = 0;
        // Real seconds for the whole transfer, for a transfer off the run loop; 0: none.
        double timeoutSeconds = 0;
    };
    // The final response's head, as read so far.
    struct Head {
        int status = 0;
        // Names in lower case, values trimmed, in the order received.
        std::vector<std::pair<std::string, std::string>> headers;
        long long contentLength = -1;
        bool chunked = false;
        bool complete = false;  // the final response's head has ended; the body follows
    };

    EasyHandle();
    ~EasyHandle();
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;

    CURL* get() const { return curl_; }
    explicit operator bool() const { return curl_ != nullptr; }

    // Sets the URL, the shared settings and the head reader; false when the URL is not one the app
    // sends (see Url::parse) or libcurl refuses it.
    bool prepare(const std::string& url, const Options& options);
    const Head& head() const { return head_; }
    int status() const;

    // What libcurl's result of a finished transfer comes to: a transfer that ended before the final
    // response's head was whole (a peer that closed inside it) has failed, whatever libcurl made of it.
    CURLcode settle(CURLcode code);
    // How a finished transfer went: None, or the kind the app tells apart, with a text for logs.
    ErrorKind kindOf(CURLcode code) const;
    std::string errorText(CURLcode code) const;

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    bool takeHeaderLine(std::string_view line);

    CURL* curl_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    Options options_;
    Head head_;
    Head reading_;
    bool readingStatus_ = false;
    bool anyHead_ = false;  // a status line has come
    size_t headBytes_ = 0;
    // Why the head reader stopped the transfer, empty when it did not.
    std::string refused_;
    ErrorKind refusedKind_ = ErrorKind::None;
};

}  // namespace net
