/*
 * Runs libcurl transfers side by side on the run loop without blocking it. Through two callbacks
 * libcurl says which sockets to watch and when its timer is due; prepare() turns these into poll
 * entries and a wait, and dispatch() feeds the outcome back to libcurl, pumps the live transfers
 * and then tells the finished ones. Transfers are held as weak pointers keyed by their easy
 * handle, so the source keeps none of them alive.
 */
#include "net/CurlMultiSource.h"

#include <algorithm>

#include "net/NetworkLibrary.h"

namespace net {

using SteadyClock = std::chrono::steady_clock;

CurlMultiSource& CurlMultiSource::shared() {
    // The heap-allocated shared_ptr is never deleted, so its reference is never released and no
    // static destructor tears the source down at exit.
    static std::shared_ptr<CurlMultiSource>* source = [] {
        auto* s = new std::shared_ptr<CurlMultiSource>(std::make_shared<CurlMultiSource>());
        fnd::RunLoop::main().addSource(*s);
        return s;
    }();
    return **source;
}

CurlMultiSource::CurlMultiSource() {
    startNetworkLibrary();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMultiSource::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMultiSource::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlMultiSource::~CurlMultiSource() {
    // Easy handles are detached before the multi handle is cleaned up; they are not freed here.
    for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
    curl_multi_cleanup(multi_);
}

int CurlMultiSource::onSocket(CURL*, curl_socket_t s, int what, void* self, void*) {
    auto* source = static_cast<CurlMultiSource*>(self);
    if (what == CURL_POLL_REMOVE)
        source->sockets_.erase(s);
    else
        source->sockets_[s] = what;
    return 0;
}

int CurlMultiSource::onTimer(CURLM*, long timeoutMs, void* self) {
    auto* source = static_cast<CurlMultiSource*>(self);
    if (timeoutMs < 0) {
        source->timerArmed_ = false;
    } else {
        source->timerArmed_ = true;
        // Only the due time is noted; dispatch() acts on it. A timeout of 0 is due at once, and a
        // later call replaces the earlier time.
        source->timerDue_ = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return 0;
}

// On failure nothing is recorded, so busy() and running() do not count the handle.
bool CurlMultiSource::add(CURL* easy, std::weak_ptr<Transfer> transfer) {
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
    transfers_[easy] = std::move(transfer);
    ++progress_;
    return true;
}

void CurlMultiSource::remove(CURL* easy) {
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) return;
    transfers_.erase(it);
    ++progress_;
    curl_multi_remove_handle(multi_, easy);
}

bool CurlMultiSource::working() const {
    for (const auto& [easy, transfer] : transfers_) {
        // Zero until the transfer is about to send its request; libcurl counts at least a microsecond
        // once it has got there.
        curl_off_t untilRequest = 0;
        if (curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &untilRequest) == CURLE_OK &&
            untilRequest == 0)
            return true;
    }
    return false;
}

double CurlMultiSource::prepare(std::vector<pollfd>& fds) {
    for (auto& [s, what] : sockets_) {
        short events = 0;
        if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= POLLIN;
        if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= POLLOUT;
        if (events) fds.push_back({s, events, 0});
    }
    auto due = SteadyClock::time_point::max();
    if (timerArmed_) due = timerDue_;
    if (due == SteadyClock::time_point::max()) return -1;
    double wait = std::chrono::duration<double>(due - SteadyClock::now()).count();
    // An overdue timer gives 0: one due 5 ms ago would otherwise yield -0.005, and a negative
    // result stands for no timer, as above.
    return wait < 0 ? 0 : wait;
}

void CurlMultiSource::dispatch(const pollfd* fds, size_t count) {
    int runningHandles = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!fds[i].revents) continue;
        ++progress_;
        int flags = 0;
        // A hang-up counts as readable, so that libcurl reads what is left and finds the end
        // itself.
        if (fds[i].revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
        if (fds[i].revents & POLLOUT) flags |= CURL_CSELECT_OUT;
        if (fds[i].revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
        curl_multi_socket_action(multi_, fds[i].fd, flags, &runningHandles);
    }
    if (timerArmed_ && SteadyClock::now() >= timerDue_) {
        // Disarmed before the call, because libcurl may arm the next timer through onTimer during
        // it; clearing the flag afterwards would lose that one.
        timerArmed_ = false;
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &runningHandles);
    }

    struct Done {
        CURL* easy;
        CURLcode result;
        std::weak_ptr<Transfer> transfer;
    };
    // Results are copied out first: a CURLMsg does not survive the removal of its handle, and
    // pump() may remove handles.
    std::vector<Done> done;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(msg->easy_handle);
        if (it != transfers_.end()) done.push_back({msg->easy_handle, msg->data.result, it->second});
    }

    // Strong references are gathered before any pump() runs, since an owner may add or remove
    // transfers there and upset a walk over the map. A transfer removed by an earlier pump() still
    // gets its own call in this pass.
    std::vector<std::shared_ptr<Transfer>> live;
    for (auto& [easy, weak] : transfers_)
        if (auto t = weak.lock()) live.push_back(std::move(t));
    // Pumping comes before transferDone(), so the last collected data is handed on before the end
    // is announced.
    for (auto& t : live) t->pump();

    for (auto& d : done) {
        auto it = transfers_.find(d.easy);
        if (it == transfers_.end()) continue;  // cancelled meanwhile
        auto transfer = d.transfer.lock();
        // A handle cancelled during pump() may have been freed and its address reused by a new transfer.
        if (it->second.lock() != transfer) continue;
        // Removed first, so the owner may cancel or start transfers from transferDone(). A handle
        // whose transfer has expired is removed too, with nobody to tell.
        remove(d.easy);
        if (transfer) transfer->transferDone(d.result);
    }
}

}  // namespace net
