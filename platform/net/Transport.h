#pragma once
// The exchanges of the process, serviced by the main run loop. Exchanges are added and removed only on
// the main thread. Their sinks only collect data; everything a transfer tells its owner happens in
// pump() or transferDone(), outside the exchange, so an owner may cancel from there.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "net/ErrorKind.h"
#include "net/Exchange.h"

namespace net {

class Transport : public fnd::RunLoopSource {
public:
    class Transfer {
    public:
        virtual ~Transfer() = default;
        // Called after each pass while the transfer runs: hand on collected data, check own deadlines.
        virtual void pump() {}
        // The exchange has ended (already removed); kind None when it brought its whole reply.
        virtual void transferDone(ErrorKind kind, const std::string& text) = 0;
    };

    // The shared source, registered with the main run loop on first use.
    static Transport& shared();

    void add(Exchange* exchange, std::weak_ptr<Transfer> transfer);
    // Safe to call for an exchange that is not (or no longer) running.
    void remove(const Exchange* exchange);
    size_t running() const { return transfers_.size(); }

    double prepare(std::vector<pollfd>& fds) override;
    void dispatch(const pollfd* fds, size_t count) override;
    bool busy() const override { return !transfers_.empty(); }
    // Moves when an exchange is added or removed, a descriptor is ready or an exchange ends.
    uint64_t progress() const override { return progress_; }
    // True while an exchange has not yet got as far as sending its request: its connection is still
    // being made. A peer whose listening queue was full drops the first connection attempt and the
    // system tries again a second later; that is not a silent peer, and a wait that gave up on it would
    // let the clock run past a reply that comes a moment later.
    bool working() const override;

private:
    struct Entry {
        Exchange* exchange;
        std::weak_ptr<Transfer> transfer;
    };
    // By the order of addition, so that a freed exchange's address taken by a new one is never
    // mistaken for it.
    std::map<uint64_t, Entry> transfers_;
    std::vector<uint64_t> polled_;
    uint64_t nextId_ = 1;
    uint64_t progress_ = 0;
};

}  // namespace net
