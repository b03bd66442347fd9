/*
 * Answers an image load from memory, then from disk, then with an HTTP request, and sends each
 * result through deliverLater, which posts the callback to the main run loop. A waiter sits in
 * pending_ while its request runs and has an entry in scheduled_ once its result is posted;
 * cancelForReceiver clears both. Posted closures and request callbacks hold alive_ weakly, so they
 * do nothing once the loader is gone. lru_ and memory_ must change together, because memory_ holds
 * iterators into lru_.
 */
#include "net/ImageLoader.h"

#include "foundation/Md5.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"
#include "net/Url.h"

namespace net {

ImageLoader& ImageLoader::shared() {
    // The instance is not deleted, so it outlives the statics destroyed at exit.
    static auto* loader = new ImageLoader();
    return *loader;
}

ImageLoader::ImageLoader(std::filesystem::path folder, size_t memoryLimitBytes)
    : folder_(std::move(folder)), memoryLimit_(memoryLimitBytes) {}

ImageLoader::~ImageLoader() {
    // Dropped first, so that closures still queued on the loop see it gone and do not touch this
    // object.
    alive_.reset();
    auto pending = std::move(pending_);
    for (auto& [url, p] : pending) p.request->cancel();
}

std::string ImageLoader::md5Hex(const std::string& text) {
    return fnd::md5Hex(text);
}

std::filesystem::path ImageLoader::cacheFolder() const {
    return folder_.empty() ? fnd::Paths::caches() / "ImageCache" : folder_;
}

std::filesystem::path ImageLoader::cacheFileFor(const std::string& url) const {
    return cacheFolder() / md5Hex(url);
}

void ImageLoader::clearMemoryCache() {
    lru_.clear();
    memory_.clear();
    memoryUsed_ = 0;
}

void ImageLoader::remember(const std::string& url, const std::string& bytes) {
    if (bytes.size() > memoryLimit_) return;
    if (auto it = memory_.find(url); it != memory_.end()) {
        // An entry being replaced is taken off the total first, or its size would be counted
        // twice.
        memoryUsed_ -= it->second->second.size();
        lru_.erase(it->second);
        memory_.erase(it);
    }
    lru_.emplace_front(url, bytes);
    memory_[url] = lru_.begin();
    memoryUsed_ += bytes.size();
    // Evicts from the least recently used end. With a limit of 10, adding 5 bytes to an entry of 6
    // makes 11, so the older one goes and 5 remain. The new entry fits by itself, so it survives.
    while (memoryUsed_ > memoryLimit_ && !lru_.empty()) {
        memoryUsed_ -= lru_.back().second.size();
        memory_.erase(lru_.back().first);
        lru_.pop_back();
    }
}

std::optional<std::string> ImageLoader::fromMemory(const std::string& url) {
    auto it = memory_.find(url);
    if (it == memory_.end()) return std::nullopt;
    // Moves the node to the front without copying it; the iterator in memory_ stays valid.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
}

std::optional<std::string> ImageLoader::cachedImage(const std::string& url) {
    if (auto bytes = fromMemory(url)) return bytes;
    std::string bytes;
    // An empty file counts as a miss, so the image is requested again.
    if (!fnd::Paths::readFile(cacheFileFor(url), bytes) || bytes.empty()) return std::nullopt;
    remember(url, bytes);
    return bytes;
}

void ImageLoader::loadImage(const std::string& url, const std::shared_ptr<const void>& receiver,
                            Loaded onLoaded, Failed onFailed) {
    // The raw pointer is only an identity to compare with; it still works for a cancel made when
    // the weak pointer can no longer be locked.
    Waiter waiter{receiver.get(), receiver, std::move(onLoaded), std::move(onFailed), nextId_++};
    if (!Url::parse(url)) {
        deliverLater(url, std::move(waiter), std::nullopt);
        return;
    }
    if (auto bytes = cachedImage(url)) {
        deliverLater(url, std::move(waiter), std::move(bytes));
        return;
    }
    // A request for this URL is already running: the waiter joins it and shares its result.
    if (auto it = pending_.find(url); it != pending_.end()) {
        it->second.waiters.push_back(std::move(waiter));
        return;
    }
    auto request = HttpRequest::requestWithURL(url);
    std::weak_ptr<bool> alive = alive_;
    auto ended = [this, alive, url](HttpRequest& r) {
        if (alive.lock()) requestEnded(url, r);
    };
    request->setOnFinished(ended);
    request->setOnFailed(ended);
    auto& pending = pending_[url];
    pending.request = request;
    pending.waiters.push_back(std::move(waiter));
    request->startAsynchronous();
}

void ImageLoader::requestEnded(const std::string& url, HttpRequest& request) {
    auto it = pending_.find(url);
    // Ignores a request that is no longer the one recorded for the URL.
    if (it == pending_.end() || it->second.request.get() != &request) return;
    // Moving the entry out frees the URL for a new load, while done keeps the request alive for
    // the reads below.
    Pending done = std::move(it->second);
    pending_.erase(it);
    int status = request.responseStatusCode();
    // An error status such as 404 also arrives through the finished callback, so the status is
    // tested here.
    bool ok = request.errorKind() == ErrorKind::None && status >= 200 && status < 300 &&
              !request.responseData().empty();
    std::optional<std::string> bytes;
    if (ok) {
        bytes = request.responseData();
        remember(url, *bytes);
        fnd::Paths::makeFolders(cacheFolder());
        fnd::Paths::atomicWrite(cacheFileFor(url), *bytes, 0600);
    }
    for (auto& waiter : done.waiters) deliverLater(url, std::move(waiter), bytes);
}

void ImageLoader::deliverLater(const std::string& url, Waiter waiter, std::optional<std::string> bytes) {
    // Read before the waiter is moved into the closure.
    uint64_t id = waiter.id;
    scheduled_[id] = waiter.key;
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().post([this, alive, url, waiter = std::move(waiter), bytes = std::move(bytes)] {
        // No entry left means that cancelForReceiver withdrew this delivery after it was posted.
        if (!alive.lock() || scheduled_.erase(waiter.id) == 0) return;
        // The lock is held through the callback, so the receiver cannot be destroyed while it
        // runs.
        auto receiver = waiter.receiver.lock();
        if (!receiver) return;
        if (bytes) {
            if (waiter.onLoaded) waiter.onLoaded(url, *bytes);
        } else if (waiter.onFailed) {
            waiter.onFailed(url);
        }
    });
}

void ImageLoader::cancelForReceiver(const void* receiver) {
    std::erase_if(scheduled_, [&](const auto& entry) { return entry.second == receiver; });
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto& waiters = it->second.waiters;
        std::erase_if(waiters, [&](const Waiter& w) { return w.key == receiver; });
        if (waiters.empty()) {
            // This copy keeps the request alive once its entry is erased.
            auto request = it->second.request;
            it = pending_.erase(it);
            request->cancel();
        } else {
            ++it;
        }
    }
}

}  // namespace net
