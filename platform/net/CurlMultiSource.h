#pragma once
// The one libcurl multi handle of the run loop, serviced by the main run loop: its sockets are polled
// with the loop's other descriptors, and libcurl's own timer (connection attempts, its internal steps)
// runs in real time. The app's time-outs are not libcurl's: each transfer keeps them on the app's clock.
// The multi handle keeps connections open for reuse and the parsed trust store for every https
// transfer after the first. Transfers are added and removed only on the main thread. Their curl callbacks
// only collect data; everything a transfer tells its owner happens in pump() or transferDone(), outside
// libcurl, so an owner may cancel from there.
#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "foundation/RunLoop.h"

namespace net {

class CurlMultiSource : public fnd::RunLoopSource {
public:
    class Transfer {
    public:
        virtual ~Transfer() = default;
        // Called after each pass while the transfer runs: hand on collected data, check own deadlines.
        virtual void pump() {}
        // The transfer has ended (already removed from the multi handle).
        virtual void transferDone(CURLcode result) = 0;
    };

    // The shared source, registered with the main run loop on first use.
    static CurlMultiSource& shared();

    CurlMultiSource();
    ~CurlMultiSource() override;

    bool add(CURL* easy, std::weak_ptr<Transfer> transfer);
    // Safe to call for a handle that is not (or no longer) running.
    void remove(CURL* easy);
    size_t running() const { return transfers_.size(); }

    double prepare(std::vector<pollfd>& fds) override;
    void dispatch(const pollfd* fds, size_t count) override;
    bool busy() const override { return !transfers_.empty(); }
    // Moves when a transfer is added or removed, a socket is ready or a transfer ends.
    uint64_t progress() const override { return progress_; }
    // True while a transfer has not yet got as far as sending its request: its connection is still
    // being made. A peer whose listening queue was full drops the first connection attempt and the
    // system tries again a second later; that is not a silent peer, and a wait that gave up on it would
    // let the clock run past a reply that comes a moment later.
    bool working() const override;

private:
    static int onSocket(CURL* easy, curl_socket_t s, int what, void* self, void* socketp);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void finishDone();

    CURLM* multi_ = nullptr;
    std::map<curl_socket_t, int> sockets_;
    std::map<CURL*, std::weak_ptr<Transfer>> transfers_;
    uint64_t progress_ = 0;
    bool timerArmed_ = false;
    std::chrono::steady_clock::time_point timerDue_{};
};

}  // namespace net
