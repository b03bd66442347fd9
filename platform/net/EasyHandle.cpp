#include "net/EasyHandle.h"

#include <cmath>
#include <mutex>

namespace net {

namespace {
bool isUrlChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case '%':
            return true;
        default:
            return false;
    }
}

struct UrlHandle {
    CURLU* u = curl_url();
    ~UrlHandle() { curl_url_cleanup(u); }
};
}  // namespace

void EasyHandle::globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EasyHandle::EasyHandle() {
    globalInit();
    curl_ = curl_easy_init();
}

EasyHandle::~EasyHandle() {
    if (curl_) curl_easy_cleanup(curl_);
}

bool EasyHandle::isAcceptableUrl(const std::string& url) {
    if (url.empty()) return false;
    for (unsigned char c : url)
        if (!isUrlChar(c)) return false;
    // An authority must follow the scheme: "http:///path" names no host, whatever curl makes of it.
    auto sep = url.find("://");
    if (sep == std::string::npos) return false;
    auto authorityEnd = url.find_first_of("/?#", sep + 3);
    if (authorityEnd == sep + 3 || sep + 3 >= url.size()) return false;
    UrlHandle parsed;
    if (!parsed.u) return false;
    if (curl_url_set(parsed.u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = curl_url_get(parsed.u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(parsed.u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    if (ok) {
        std::string s = scheme ? scheme : "";
        ok = s == "http" || s == "https";
    }
    curl_free(scheme);
    curl_free(host);
    return ok;
}

bool EasyHandle::prepare(const std::string& url, double timeoutSeconds) {
    if (!curl_) return false;
    errorBuffer_[0] = '\0';
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "");
    if (timeoutSeconds > 0) {
        long ms = static_cast<long>(std::ceil(timeoutSeconds * 1000.0));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, ms < 1 ? 1L : ms);
    }
    return curl_easy_setopt(curl_, CURLOPT_URL, url.c_str()) == CURLE_OK;
}

std::string EasyHandle::errorText(CURLcode code) const {
    if (errorBuffer_[0]) return errorBuffer_;
    return curl_easy_strerror(code);
}

ErrorKind EasyHandle::kindOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return ErrorKind::None;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
            return ErrorKind::ConnectionFailure;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::TimedOut;
        case CURLE_URL_MALFORMAT:
            return ErrorKind::InvalidURL;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace net
