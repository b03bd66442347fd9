#pragma once
// Notifications by name, delivered synchronously on the posting thread in the order observers were
// added. An observer is held weakly: once it is gone it is skipped and forgotten, so it need not remove
// itself. Observers may add or remove observers (themselves included) from inside a callback; one that
// is removed during a post is not called by the rest of that post, and one added is called from the next.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Notification.h"

namespace fnd {

class NotificationCenter {
public:
    using Fn = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // An empty name observes every notification; with a sender, only the ones that sender posts.
    void addObserver(const std::shared_ptr<const void>& observer, const std::string& name, Fn fn,
                     const void* sender = nullptr);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    void post(const std::string& name, std::shared_ptr<const void> object = {}, PlistValue userInfo = {});
    void post(const std::string& name, std::shared_ptr<const void> object,
              const std::map<std::string, std::string>& userInfo);
    void post(const Notification& notification);

    // Registered observers whose owner is still alive.
    size_t observerCount() const;

private:
    struct Entry {
        uint64_t id;
        const void* key;
        std::weak_ptr<const void> observer;
        std::string name;
        const void* sender;
        std::shared_ptr<const Fn> fn;
    };

    bool isRegistered(uint64_t id) const;
    // Moves the entries of observers that are gone into `gone`, to be destroyed outside the lock.
    void pruneLocked(std::vector<Entry>& gone);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace fnd
