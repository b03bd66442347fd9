#include "net/EasyHandle.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "foundation/CharacterClass.h"
#include "net/NetworkLibrary.h"
#include "net/Url.h"

namespace net {

namespace {

// A head, or the interim and redirect heads of one transfer together, may not be larger than this: a
// peer that sends header lines (or 1xx heads) without end is stopped, not read for ever.
constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr size_t kMaxHeadLines = 200;
constexpr size_t kMaxTransferHeadBytes = 256 * 1024;
constexpr unsigned long long kMaxLength = 1ULL << 62;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The items of a comma-separated header value, trimmed; empty items are dropped.
std::vector<std::string_view> listItems(std::string_view value) {
    std::vector<std::string_view> items;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view item = trimmed(value.substr(0, comma));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return items;
}

// A Content-Length value: digits only, below 2^62; -1 when it is not one.
long long lengthValue(std::string_view text) {
    if (text.empty()) return -1;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        const auto digit = static_cast<unsigned>(c - '0');
        if (value > (kMaxLength - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return static_cast<long long>(value);
}

bool isFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The trust store of the process: the file OpenSSL's SSL_CERT_FILE names, else the system bundle
// libcurl was built with, read and parsed once, on the first TLS connection, and then shared by every
// connection on every thread (an X509_STORE is reference counted and safe to share). Only the file is
// read, no folder of hashed certificates. A bundle that is missing or cannot be read leaves the store
// empty, so that no peer passes the check.
X509_STORE* trustStore(CURL* curl) {
    static std::once_flag once;
    static X509_STORE* store = nullptr;
    std::call_once(once, [curl] {
        std::string file;
        if (const char* named = std::getenv("SSL_CERT_FILE"); named && *named) {
            file = named;
        } else {
            char* builtIn = nullptr;
            if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn && *builtIn)
                file = builtIn;
            else
                file = "/etc/ssl/certs/ca-certificates.crt";
        }
        store = X509_STORE_new();
        if (!store) return;
        // As libcurl sets its own store: a certificate of the bundle is an anchor even where it is not
        // self-signed.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        if (X509_STORE_load_file(store, file.c_str()) != 1) {
            // Certificates read before the failure are dropped too: nothing is trusted.
            X509_STORE_free(store);
            store = X509_STORE_new();
        }
        ERR_clear_error();
    });
    return store;
}

// Gives each new TLS connection the shared store in place of the empty one libcurl made. Without a
// store the connection is refused rather than made without a check.
CURLcode useTrustStore(CURL* curl, void* sslContext, void*) {
    X509_STORE* store = trustStore(curl);
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return CURLE_OK;
}

}  // namespace

EasyHandle::EasyHandle() {
    startNetworkLibrary();
    curl_ = curl_easy_init();
}

EasyHandle::~EasyHandle() {
    if (curl_) curl_easy_cleanup(curl_);
}

bool EasyHandle::prepare(const std::string& url, const Options& options) {
    if (!curl_ || !Url::parse(url)) return false;
    options_ = options;
    head_ = {};
    reading_ = {};
    readingStatus_ = false;
    anyHead_ = false;
    headBytes_ = 0;
    refused_.clear();
    refusedKind_ = ErrorKind::None;
    errorBuffer_[0] = '\0';
    CURL* c = curl_;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, options.decodeContent ? "gzip, deflate" : nullptr);
    curl_easy_setopt(c, CURLOPT_TRANSFER_ENCODING, 1L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads no file or folder of its own: every connection checks against the process's one
    // store, which the context callback hands it.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, nullptr);
    // A proxy's answer to CONNECT is not the server's head.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &EasyHandle::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    if (options.maxBodyBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    if (options.timeoutSeconds > 0) {
        const long ms = static_cast<long>(std::ceil(options.timeoutSeconds * 1000.0));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms < 1 ? 1L : ms);
    }
    return curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
}

int EasyHandle::status() const {
    if (head_.complete) return head_.status;
    long code = 0;
    if (curl_) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
}

size_t EasyHandle::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* h = static_cast<EasyHandle*>(self);
    // Any other count than the one given stops the transfer.
    return h->takeHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
}

bool EasyHandle::takeHeaderLine(std::string_view line) {
    auto refuse = [this](ErrorKind kind, std::string why) {
        refusedKind_ = kind;
        refused_ = std::move(why);
        return false;
    };
    headBytes_ += line.size();
    if (headBytes_ > kMaxTransferHeadBytes)
        return refuse(ErrorKind::ConnectionFailure, "The reply's heads are too large");
    // Trailers of a chunked body come after the final head; only their size counts.
    if (head_.complete) return true;
    if (line.starts_with("HTTP/")) {
        reading_ = {};
        readingStatus_ = true;
        anyHead_ = true;
        const size_t space = line.find(' ');
        if (space != std::string_view::npos)
            reading_.status = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return true;
    }
    if (!readingStatus_) return true;
    const std::string_view text = trimmed(line);
    if (text.empty()) {
        // The end of a head: an interim one or a redirect that is followed gives way to the next.
        Head ended = std::move(reading_);
        reading_ = {};
        readingStatus_ = false;
        if (ended.status < 200) return true;
        if (options_.followRedirects && isFollowedRedirect(ended.status)) {
            for (const auto& [name, value] : ended.headers)
                if (name == "location" && !value.empty()) return true;
        }
        ended.complete = true;
        head_ = std::move(ended);
        return true;
    }
    if (reading_.headers.size() >= kMaxHeadLines)
        return refuse(ErrorKind::ConnectionFailure, "The reply's head has too many lines");
    size_t bytes = 0;
    for (const auto& [name, value] : reading_.headers) bytes += name.size() + value.size();
    if (bytes + line.size() > kMaxHeadBytes)
        return refuse(ErrorKind::ConnectionFailure, "The reply's head is too large");
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return true;
    std::string name = fnd::chars::asciiLowercase(std::string(trimmed(text.substr(0, colon))));
    std::string value(trimmed(text.substr(colon + 1)));
    if (name == "content-length") {
        for (std::string_view item : listItems(value)) {
            const long long length = lengthValue(item);
            if (length < 0 || (reading_.contentLength >= 0 && length != reading_.contentLength))
                return refuse(ErrorKind::ConnectionFailure, "The reply's length is not one length");
            reading_.contentLength = length;
        }
        if (listItems(value).empty())
            return refuse(ErrorKind::ConnectionFailure, "The reply's length is empty");
    } else if (name == "transfer-encoding") {
        const auto items = listItems(value);
        reading_.chunked =
            !items.empty() && fnd::chars::asciiLowercase(std::string(items.back())) == "chunked";
    } else if (name == "content-encoding" && options_.decodeContent) {
        for (std::string_view item : listItems(value)) {
            const std::string coding = fnd::chars::asciiLowercase(std::string(item));
            if (coding != "gzip" && coding != "x-gzip" && coding != "deflate" && coding != "identity")
                return refuse(ErrorKind::Other, "The reply is compressed in a coding that was not offered");
        }
    }
    reading_.headers.emplace_back(std::move(name), std::move(value));
    return true;
}

CURLcode EasyHandle::settle(CURLcode code) {
    if (code == CURLE_OK && !head_.complete) {
        refusedKind_ = ErrorKind::ConnectionFailure;
        refused_ = "The reply ended inside its head";
        return CURLE_RECV_ERROR;
    }
    return code;
}

ErrorKind EasyHandle::kindOf(CURLcode code) const {
    if (!refused_.empty()) return refusedKind_;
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
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return ErrorKind::ConnectionFailure;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // A reply that is no HTTP head at all is a broken peer; a redirect to another scheme is not.
            return !anyHead_ ? ErrorKind::ConnectionFailure : ErrorKind::Other;
        case CURLE_OUT_OF_MEMORY:
            // What libcurl reports for a header line longer than it takes: a broken peer, before the
            // final head has ended.
            return head_.complete ? ErrorKind::Other : ErrorKind::ConnectionFailure;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorKind::TimedOut;
        case CURLE_URL_MALFORMAT:
            return ErrorKind::InvalidURL;
        default:
            return ErrorKind::Other;
    }
}

std::string EasyHandle::errorText(CURLcode code) const {
    if (!refused_.empty()) return refused_;
    if (errorBuffer_[0]) return errorBuffer_;
    return curl_easy_strerror(code);
}

}  // namespace net
