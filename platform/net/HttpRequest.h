#pragma once
// The form request the service layer drives: a GET, or a URL-encoded form POST once fields are added.
// The URL is used exactly as given; one that is not a valid http or https URL fails through the failure
// callback. Started, finished and failed are called on the main run loop, never inside the call that
// started the request. A running request is kept alive by the loop until it ends or is cancelled.
#include <curl/curl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Object.h"
#include "foundation/Timer.h"
#include "net/CurlMultiSource.h"
#include "net/ErrorKind.h"

namespace net {

class EasyHandle;

class HttpRequest : public fnd::Object, public CurlMultiSource::Transfer {
public:
    using Callback = std::function<void(HttpRequest&)>;

    static std::shared_ptr<HttpRequest> requestWithURL(const std::string& url);
    // Public for make_shared only: a request must live in a shared_ptr so the loop can keep it alive.
    explicit HttpRequest(std::string url);
    ~HttpRequest() override;

    const std::string& url() const { return url_; }

    // Keeps the order of addition; a request with fields is sent as a POST.
    void addPostValue(const std::string& key, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& postFields() const { return postFields_; }
    // The body a POST sends: key=value pairs joined by "&", each part percent-escaped.
    std::string postBody() const;

    // The largest reply body taken; a longer one fails the request (ErrorKind::Other) as soon as it
    // passes the limit, so that it is never held whole. 0: no limit.
    void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }
    size_t maxResponseBytes() const { return maxResponseBytes_; }

    // Measured on the app's clock (fnd::Clock), as every other timer: a request still without its
    // whole reply that long after it started fails as timed out. 0: no limit.
    void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
    // On by default (at most 5 redirects, http and https only). Off, a redirect reply finishes the
    // request with its status and its Location header, for a caller that follows redirects itself.
    void setFollowsRedirects(bool on) { followsRedirects_ = on; }
    bool followsRedirects() const { return followsRedirects_; }
    double timeOutSeconds() const { return timeOutSeconds_; }

    // The folder a reply would be kept in. Replies are never served from it, so nothing is stored
    // there and it is never created. The client logs no URL, form body or reply.
    void setDownloadCacheFolder(const std::filesystem::path& folder) { cacheFolder_ = folder; }
    const std::filesystem::path& downloadCacheFolder() const { return cacheFolder_; }

    void setOnStarted(Callback fn) { onStarted_ = std::move(fn); }
    void setOnFinished(Callback fn) { onFinished_ = std::move(fn); }
    void setOnFailed(Callback fn) { onFailed_ = std::move(fn); }
    void clearCallbacks();

    void startAsynchronous();
    // Clears the callbacks first, then stops the transfer; nothing is called.
    void cancel();

    bool isFinished() const { return finished_; }
    bool isExecuting() const { return executing_; }

    int responseStatusCode() const { return status_; }
    const std::string& responseData() const { return data_; }
    // The value of a header of the final response (the name compared without case), or "".
    std::string responseHeader(const std::string& name) const;

    ErrorKind errorKind() const { return errorKind_; }
    const std::string& errorText() const { return errorText_; }

    // Recorded for the status bar's network-activity indicator; the ui may read it.
    static void setShouldUpdateNetworkActivityIndicator(bool on);
    static bool shouldUpdateNetworkActivityIndicator();

    void transferDone(CURLcode result) override;

private:
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    void deliverStarted();
    void failWith(ErrorKind kind, const std::string& text);
    void finishWith();
    void stopTransfer();

    std::string url_;
    std::vector<std::pair<std::string, std::string>> postFields_;
    double timeOutSeconds_ = 15;
    bool followsRedirects_ = true;
    size_t maxResponseBytes_ = 0;
    bool tooLarge_ = false;
    std::filesystem::path cacheFolder_;
    Callback onStarted_, onFinished_, onFailed_;

    std::unique_ptr<EasyHandle> easy_;
    curl_slist* headersOut_ = nullptr;
    bool inMulti_ = false;
    fnd::ScopedTimer timeOut_;
    bool executing_ = false;
    bool finished_ = false;
    bool startedDelivered_ = false;
    uint64_t generation_ = 0;

    int status_ = 0;
    std::string data_;
    std::multimap<std::string, std::string> headers_;
    ErrorKind errorKind_ = ErrorKind::None;
    std::string errorText_;
};

}  // namespace net
