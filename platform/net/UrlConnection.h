#pragma once
// A streamed GET for package files: the delegate hears of the response (status and expected length,
// -1 when unknown), then each chunk as it arrives, then finish or failure. The HTTP status does not
// decide success. The time-out is an idle one: it fires when nothing arrives for that long. No delegate
// call happens before the code that started the connection has returned to the run loop. A transfer may
// also be given a least rate: slower than that on average for the given time, it fails as timed out.
// Both are measured on the app's clock (fnd::Clock), as every other timer of the app.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "foundation/Object.h"
#include "foundation/Timer.h"
#include "net/CurlMultiSource.h"
#include "net/ErrorKind.h"

namespace net {

// A transfer below `bytesPerSecond` for `seconds` on end fails; both 0: no least rate.
struct LeastRate {
    long long bytesPerSecond = 0;
    long long seconds = 0;
};

class EasyHandle;

class UrlConnection : public fnd::Object, public CurlMultiSource::Transfer {
public:
    struct Delegate {
        virtual ~Delegate() = default;
        virtual void connectionDidReceiveResponse(UrlConnection&, int /*status*/,
                                                  long long /*expectedLength*/) {}
        virtual void connectionDidReceiveData(UrlConnection&, std::string_view /*chunk*/) {}
        virtual void connectionDidFinishLoading(UrlConnection&) {}
        virtual void connectionDidFailWithError(UrlConnection&, ErrorKind, const std::string& /*text*/) {}
    };

    // Starts at once. The run loop keeps the connection alive until it finishes, fails or is cancelled.
    static std::shared_ptr<UrlConnection> connectionWithURL(const std::string& url,
                                                            std::weak_ptr<Delegate> delegate,
                                                            double idleTimeout = 60, LeastRate rate = {});
    UrlConnection(std::string url, std::weak_ptr<Delegate> delegate, double idleTimeout, LeastRate rate = {});
    ~UrlConnection() override;

    const std::string& url() const { return url_; }
    // Stops the transfer; the delegate hears nothing more.
    void cancel();
    bool isRunning() const { return running_; }
    // Whether the reply said where its body ends (a length, or chunked encoding). A body without either
    // ends when the peer closes, so a cut one cannot be told from a whole one.
    bool bodyDelimited() const { return expectedLength_ >= 0 || chunked_; }

    void pump() override;
    void transferDone(CURLcode result) override;

private:
    void start();
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    // Takes the final response's head once libcurl has read it.
    void takeHead();
    // Each returns false when the delegate cancelled the connection meanwhile.
    bool deliverResponse();
    bool deliverData();
    void end();
    void fail(ErrorKind kind, const std::string& text);
    // Checks the idle time-out and the least rate, and sets the timer for the next check.
    void check();
    void armCheck(double at);

    std::string url_;
    std::weak_ptr<Delegate> delegate_;
    double idleTimeout_;
    std::unique_ptr<EasyHandle> easy_;
    bool inMulti_ = false;
    bool running_ = false;
    bool responseSeen_ = false;
    bool responseDelivered_ = false;
    int status_ = 0;
    long long expectedLength_ = -1;
    LeastRate rate_;
    bool chunked_ = false;
    std::string pending_;
    // Times on the app's clock.
    double lastActivity_ = 0;
    long long received_ = 0;
    curl_off_t headerBytes_ = 0;
    // The least rate is judged over the time since the transfer last kept up with it.
    double rateSince_ = 0;
    long long rateSinceBytes_ = 0;
    fnd::ScopedTimer check_;
};

}  // namespace net
