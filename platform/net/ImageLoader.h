#pragma once
// Loads images by URL for receivers (cells, cover views): a memory cache, a disk cache named by the MD5
// of the URL, one request per URL however many receivers wait for it, and cancel per receiver. The
// loader hands back the image's bytes; decoding them is the drawing layer's business. Receivers are
// held weakly: one that is gone by the time the bytes arrive is skipped. Callbacks come on the main
// run loop, never inside loadImage, also when the image is already cached.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

class HttpRequest;

class ImageLoader {
public:
    using Loaded = std::function<void(const std::string& url, const std::string& bytes)>;
    using Failed = std::function<void(const std::string& url)>;

    // The app's loader, caching in Paths::caches()/"ImageCache" of whatever home is current.
    static ImageLoader& shared();

    // An empty folder means Paths::caches()/"ImageCache", looked up at each use.
    explicit ImageLoader(std::filesystem::path folder = {}, size_t memoryLimitBytes = 8 << 20);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Only http and https URLs load; anything else fails (on the loop). A reply counts when its status
    // is 2xx and its body is not empty; only such replies are cached.
    void loadImage(const std::string& url, const std::shared_ptr<const void>& receiver, Loaded onLoaded,
                   Failed onFailed = {});
    // Forgets every load this receiver asked for; a request nobody else waits for is cancelled.
    void cancelForReceiver(const void* receiver);

    // The cached bytes (memory, then disk), without loading.
    std::optional<std::string> cachedImage(const std::string& url);
    void clearMemoryCache();
    std::filesystem::path cacheFolder() const;
    std::filesystem::path cacheFileFor(const std::string& url) const;
    size_t pendingRequests() const { return pending_.size(); }

    static std::string md5Hex(const std::string& text);

private:
    struct Waiter {
        const void* key;
        std::weak_ptr<const void> receiver;
        Loaded onLoaded;
        Failed onFailed;
        uint64_t id;
    };
    struct Pending {
        std::shared_ptr<HttpRequest> request;
        std::vector<Waiter> waiters;
    };

    void remember(const std::string& url, const std::string& bytes);
    std::optional<std::string> fromMemory(const std::string& url);
    void deliverLater(const std::string& url, Waiter waiter, std::optional<std::string> bytes);
    void requestEnded(const std::string& url, HttpRequest& request);

    std::filesystem::path folder_;
    size_t memoryLimit_;
    size_t memoryUsed_ = 0;
    std::list<std::pair<std::string, std::string>> lru_;  // most recent first
    std::map<std::string, std::list<std::pair<std::string, std::string>>::iterator> memory_;
    std::map<std::string, Pending> pending_;
    // Deliveries waiting for the next loop pass, by id, so a cancel can still stop them.
    std::map<uint64_t, const void*> scheduled_;
    uint64_t nextId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace net
