/*
 * Runs the image loader against a fixture server and checks fetching, request sharing, cancelling,
 * failing and the two caches. The fixture installs a manual clock, so tests advance time or turn
 * the run loop before they look for a callback. A Receiver records what it was told, and the
 * server's request count tells a cached answer from a fetched one.
 */
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "net/ImageLoader.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

using folia::test::advanceFor;
using folia::test::advanceUntil;
using folia::test::FixtureServer;
using net::ImageLoader;

namespace {

// One receiver's view of what it was told.
struct Receiver {
    std::vector<std::string> loaded;
    std::vector<std::string> failed;
    // The callback holds a bare `this` and does not keep the Receiver alive, so it may run only
    // while a shared_ptr still owns the object.
    ImageLoader::Loaded onLoaded() {
        return [this](const std::string&, const std::string& bytes) { loaded.push_back(bytes); };
    }
    ImageLoader::Failed onFailed() {
        return [this](const std::string& url) { failed.push_back(url); };
    }
    size_t calls() const { return loaded.size() + failed.size(); }
};

class ImageLoaderTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so server_ can take replies here. The first cover's
    // delay leaves time to join, cancel or drop a receiver while its request is under way. Both
    // bodies are 10 bytes long, which the memory limit test relies on.
    ImageLoaderTest() {
        server_.setReply("/cover/1.jpg", {.body = "JPEGBYTES1", .contentType = "image/jpeg", .delay = 0.05});
        server_.setReply("/cover/2.jpg", {.body = "JPEGBYTES2", .contentType = "image/jpeg"});
    }
    // Declared first, so it is built before home_ and server_ and destroyed after them.
    fnd::ManualClockScope clock_;
    folia::test::TempHome home_;
    FixtureServer server_;
    std::shared_ptr<Receiver> a_ = std::make_shared<Receiver>();
    std::shared_ptr<Receiver> b_ = std::make_shared<Receiver>();
};

TEST_F(ImageLoaderTest, LoadsOnceThenServesFromMemoryAndDiskOnTheLoop) {
    const std::string url = server_.url("/cover/1.jpg");
    {
        ImageLoader loader;
        loader.loadImage(url, a_, a_->onLoaded(), a_->onFailed());
        ASSERT_TRUE(advanceUntil([&] { return a_->calls() > 0; }));
        EXPECT_EQ(a_->loaded, std::vector<std::string>{"JPEGBYTES1"});
        auto file = fnd::Paths::caches() / "ImageCache" / ImageLoader::md5Hex(url);
        EXPECT_EQ(loader.cacheFileFor(url), file);
        std::string stored;
        ASSERT_TRUE(fnd::Paths::readFile(file, stored));
        EXPECT_EQ(stored, "JPEGBYTES1");

        loader.loadImage(url, b_, b_->onLoaded(), b_->onFailed());
        EXPECT_EQ(b_->calls(), 0u) << "not inside loadImage, even from memory";
        fnd::RunLoop::main().runOnce(0);
        EXPECT_EQ(b_->loaded, std::vector<std::string>{"JPEGBYTES1"});
    }
    ImageLoader fresh;  // empty memory: the disk answers
    auto c = std::make_shared<Receiver>();
    fresh.loadImage(url, c, c->onLoaded(), c->onFailed());
    fnd::RunLoop::main().runOnce(0);
    EXPECT_EQ(c->loaded, std::vector<std::string>{"JPEGBYTES1"});
    // Three loads through two loaders cost one request.
    EXPECT_EQ(server_.requestCount(), 1u);
    // Cache files are named by this digest of the URL, so a changed hash would miss the files
    // already on disk.
    EXPECT_EQ(ImageLoader::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(ImageLoaderTest, ReceiversOfOneUrlShareARequestAndCancelSeparately) {
    ImageLoader loader;
    const std::string url = server_.url("/cover/1.jpg");
    loader.loadImage(url, a_, a_->onLoaded(), a_->onFailed());
    loader.loadImage(url, b_, b_->onLoaded(), b_->onFailed());
    // b_ still waits on the shared request, so it has to go on without a_.
    loader.cancelForReceiver(a_.get());
    ASSERT_TRUE(advanceUntil([&] { return b_->calls() > 0; }));
    // More time after b_ is served, so that a stray call to a_ would show up.
    advanceFor(0.05);
    EXPECT_EQ(b_->loaded, std::vector<std::string>{"JPEGBYTES1"});
    EXPECT_EQ(a_->calls(), 0u);
    EXPECT_EQ(server_.requestCount(), 1u);

    const std::string other = server_.url("/cover/2.jpg");
    loader.loadImage(other, a_, a_->onLoaded(), a_->onFailed());
    // a_ is the sole receiver here, so the request is dropped at once, before time moves, and
    // nothing gets cached later.
    loader.cancelForReceiver(a_.get());
    EXPECT_EQ(loader.pendingRequests(), 0u);
    advanceFor(0.2);
    EXPECT_EQ(a_->calls(), 0u);
    EXPECT_FALSE(loader.cachedImage(other).has_value());
}

TEST_F(ImageLoaderTest, AReceiverGoneBeforeTheReplyIsSkipped) {
    ImageLoader loader;
    auto gone = std::make_shared<Receiver>();
    int calls = 0;
    // The callback counts into a local, so a call made after the Receiver is gone would be counted
    // without touching freed memory. Unlike a cancel, losing the receiver lets the request finish
    // and fill the cache.
    loader.loadImage(server_.url("/cover/1.jpg"), gone,
                     [&](const std::string&, const std::string&) { ++calls; });
    gone.reset();
    ASSERT_TRUE(advanceUntil([&] { return loader.pendingRequests() == 0; }));
    advanceFor(0.05);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(loader.cachedImage(server_.url("/cover/1.jpg")).has_value()) << "the image is still cached";
}

TEST_F(ImageLoaderTest, BadUrlsAndUnusableRepliesFailAndCacheNothing) {
    server_.setReply("/missing.jpg", {.status = 404, .body = "<html>404</html>"});
    server_.setReply("/empty.jpg", {.body = ""});
    ImageLoader loader;
    const std::vector<std::string> urls = {"file:///etc/passwd", "ftp://127.0.0.1/a.jpg",
                                           "javascript:alert(1)", server_.url("/missing.jpg"),
                                           server_.url("/empty.jpg")};
    for (auto& url : urls) loader.loadImage(url, a_, a_->onLoaded(), a_->onFailed());
    ASSERT_TRUE(advanceUntil([&] { return a_->calls() == urls.size(); }));
    EXPECT_TRUE(a_->loaded.empty());
    // Of the five URLs, the two on the server cost a request; the file, ftp and javascript ones
    // fail without one.
    EXPECT_EQ(server_.requestCount(), 2u);
    for (auto& url : urls) EXPECT_FALSE(loader.cachedImage(url).has_value()) << url;
}

TEST_F(ImageLoaderTest, TheMemoryCacheKeepsTheMostRecentWithinItsLimit) {
    // A limit of 15 has room for one 10-byte body but not for two, so storing the second pushes
    // out the first.
    ImageLoader loader({}, 15);
    const std::string one = server_.url("/cover/1.jpg"), two = server_.url("/cover/2.jpg");
    loader.loadImage(one, a_, a_->onLoaded());
    ASSERT_TRUE(advanceUntil([&] { return a_->calls() == 1; }));
    loader.loadImage(two, a_, a_->onLoaded());
    ASSERT_TRUE(advanceUntil([&] { return a_->calls() == 2; }));
    // With the disk copies gone, cachedImage() can answer from memory alone.
    fnd::Paths::removeTree(loader.cacheFolder());
    EXPECT_FALSE(loader.cachedImage(one).has_value());
    EXPECT_EQ(loader.cachedImage(two), "JPEGBYTES2");
}

}  // namespace
