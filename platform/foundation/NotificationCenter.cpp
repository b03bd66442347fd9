/*
 * Keeps a list of registrations and calls the matching ones for each notification posted. The post
 * overloads that take a name build a Notification and end in post(const Notification&), which
 * copies the matching entries under the mutex and runs the callbacks without it. The mutex is not
 * recursive, so a callback, or the destructor of one, that uses the centre would deadlock if it
 * ran under the lock; entries taken out are therefore moved to a local vector that outlives the
 * lock.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <iterator>

namespace fnd {

std::string Notification::info(const std::string& key) const {
    auto* v = userInfo.find(key);
    if (!v) return {};
    if (auto* s = v->string()) return *s;
    if (auto* i = v->integer()) return std::to_string(*i);
    if (auto* b = v->boolean()) return *b ? "1" : "0";
    return {};
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::addObserver(const std::shared_ptr<const void>& observer, const std::string& name,
                                     Fn fn, const void* sender) {
    // An empty function would throw when called, and a null observer would count as gone from the
    // start.
    if (!observer || !fn) return;
    std::vector<Entry> gone;
    std::lock_guard lock(mutex_);
    pruneLocked(gone);
    entries_.push_back(
        Entry{nextId_++, observer.get(), observer, name, sender, std::make_shared<const Fn>(std::move(fn))});
}

// Compares addresses only and never dereferences the pointer, so an observer can call it from its
// own destructor. The stable partition keeps the remaining entries in delivery order.
void NotificationCenter::removeObserver(const void* observer) {
    std::vector<Entry> removed;  // callbacks are destroyed outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.key != observer; });
    std::move(it, entries_.end(), std::back_inserter(removed));
    entries_.erase(it, entries_.end());
}

// The name has to match exactly: an entry added with an empty name goes only when the empty name
// is passed here.
void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::vector<Entry> removed;
    std::lock_guard lock(mutex_);
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return !(e.key == observer && e.name == name); });
    std::move(it, entries_.end(), std::back_inserter(removed));
    entries_.erase(it, entries_.end());
}

void NotificationCenter::pruneLocked(std::vector<Entry>& gone) {
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return !e.observer.expired(); });
    std::move(it, entries_.end(), std::back_inserter(gone));
    entries_.erase(it, entries_.end());
}

// Takes the mutex itself, so it must not be called with the lock held.
bool NotificationCenter::isRegistered(uint64_t id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<const void> object,
                              PlistValue userInfo) {
    Notification n;
    n.name = name;
    n.object = std::move(object);
    n.userInfo = userInfo.isDict() ? std::move(userInfo) : PlistValue::dict();
    post(n);
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<const void> object,
                              const std::map<std::string, std::string>& userInfo) {
    PlistValue info = PlistValue::dict();
    for (auto& [k, v] : userInfo) info.set(k, PlistValue(v));
    post(name, std::move(object), std::move(info));
}

void NotificationCenter::post(const Notification& notification) {
    struct Call {
        uint64_t id;
        std::weak_ptr<const void> observer;
        std::shared_ptr<const Fn> fn;
    };
    std::vector<Call> calls;
    std::vector<Entry> gone;
    {
        std::lock_guard lock(mutex_);
        pruneLocked(gone);
        for (auto& e : entries_) {
            if (!e.name.empty() && e.name != notification.name) continue;
            if (e.sender && e.sender != notification.object.get()) continue;
            calls.push_back(Call{e.id, e.observer, e.fn});
        }
    }
    gone.clear();
    for (auto& call : calls) {
        // An earlier callback may have removed or released this observer.
        auto alive = call.observer.lock();
        // The id tells one registration from the next: an observer that was removed and added
        // again during this post has a new id, so its old copy is skipped. alive keeps the
        // observer from being destroyed during its callback.
        if (!alive || !isRegistered(call.id)) continue;
        (*call.fn)(notification);
    }
}

// Counts registrations, so an observer added under two names counts twice.
size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return !e.observer.expired(); }));
}

}  // namespace fnd
