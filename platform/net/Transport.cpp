/*
 * Polls the descriptors of the running exchanges and moves the exchanges forward from the main run
 * loop. One pass is prepare(), which lists descriptors and notes their ids in polled_, then
 * dispatch(), which matches results by position, advances exchanges, pumps the transfers and
 * reports the ended ones last. Exchanges are held by raw pointer, so one must be taken out with
 * remove() before it is freed.
 */
#include "net/Transport.h"

namespace net {

Transport& Transport::shared() {
    // The pointer is allocated and never deleted, so the source is still there while other statics
    // are destroyed at exit.
    static std::shared_ptr<Transport>* source = [] {
        auto* s = new std::shared_ptr<Transport>(std::make_shared<Transport>());
        fnd::RunLoop::main().addSource(*s);
        return s;
    }();
    return **source;
}

void Transport::add(Exchange* exchange, std::weak_ptr<Transfer> transfer) {
    transfers_[nextId_++] = {exchange, std::move(transfer)};
    ++progress_;
}

void Transport::remove(const Exchange* exchange) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if (it->second.exchange != exchange) continue;
        transfers_.erase(it);
        ++progress_;
        return;
    }
}

bool Transport::working() const {
    for (const auto& [id, entry] : transfers_)
        if (!entry.exchange->requestStarted() && entry.exchange->outcome() == Exchange::Outcome::Running)
            return true;
    return false;
}

double Transport::prepare(std::vector<pollfd>& fds) {
    polled_.clear();
    double wait = -1;
    for (const auto& [id, entry] : transfers_) {
        // An exchange that is due or has ended needs no descriptor; the zero wait lets dispatch()
        // deal with it at once.
        if (entry.exchange->dueNow() || entry.exchange->outcome() != Exchange::Outcome::Running) {
            wait = 0;
            continue;
        }
        const pollfd want = entry.exchange->want();
        if (want.fd < 0) continue;
        fds.push_back(want);
        // Grows in step with fds, so that result i in dispatch() belongs to polled_[i].
        polled_.push_back(id);
    }
    return wait;
}

void Transport::dispatch(const pollfd* fds, size_t count) {
    std::map<uint64_t, short> ready;
    for (size_t i = 0; i < count && i < polled_.size(); ++i)
        if (fds[i].revents) ready[polled_[i]] = fds[i].revents;
    polled_.clear();

    std::vector<uint64_t> ended;
    for (auto& [id, entry] : transfers_) {
        Exchange& exchange = *entry.exchange;
        auto it = ready.find(id);
        if (it != ready.end() || exchange.dueNow()) {
            ++progress_;
            exchange.advance(it != ready.end() ? it->second : 0);
        }
        if (exchange.outcome() != Exchange::Outcome::Running) ended.push_back(id);
    }

    // All transfers are locked before the first pump(), because an owner called from there may add
    // or remove entries and so upset a walk over the map.
    std::vector<std::shared_ptr<Transfer>> live;
    for (auto& [id, entry] : transfers_)
        if (auto t = entry.transfer.lock()) live.push_back(std::move(t));
    for (auto& t : live) t->pump();

    for (uint64_t id : ended) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;  // cancelled meanwhile
        auto transfer = it->second.transfer.lock();
        const Exchange& exchange = *it->second.exchange;
        const ErrorKind kind =
            exchange.outcome() == Exchange::Outcome::Done ? ErrorKind::None : exchange.errorKind();
        // Kind and text are taken before the callback, which may free the exchange.
        const std::string text = exchange.errorText();
        transfers_.erase(it);
        ++progress_;
        if (transfer) transfer->transferDone(kind, text);
    }
}

}  // namespace net
