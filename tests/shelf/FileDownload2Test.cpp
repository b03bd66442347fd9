/*
 * Runs package downloads against a loopback server on a manual clock and compares the row's state
 * in the store, the files in the downloads folder and the application's queue. Typically a test
 * records a row, starts a download, turns the run loop until the recorder holds a callback, and
 * then compares. The states are 0 queued, 1 receiving, 2 downloaded and 3 failed. Data goes to a
 * temporary file first, and the package's own name appears only once the body is whole and its
 * chapters read. Book and package ids join into a key that two packages can share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "service/ServiceBase.h"
#include "shelf/DownloadQueue.h"
#include "shelf/FileDownload2.h"
#include "tests/reader/PackageFixture.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/shelf/ShelfServiceEnv.h"
#include "tests/support/RawReplyServer.h"
#include "tests/support/Spin.h"
#include "ui/Label.h"
#include "ui/ProgressView.h"

namespace folia::test {
namespace {

// What a delegate saw at each callback: the row's state and whether the package file was there.
class DownloadRecorder : public fnd::Object, public FileDownloadDelegate {
public:
    void downloadComplete(FileDownload2& download) override { record("complete", download); }
    void downloadCompleteFail(FileDownload2& download) override { record("fail", download); }

    std::vector<std::string> events;

private:
    // Reads the store and the disk during the callback itself, so "complete 2 file" proves that
    // the row was updated and the file put in place before the delegate was told. A row without a
    // state gives "-".
    void record(const std::string& what, FileDownload2& download) {
        data store;
        const auto row = store.getDataFromBookBagOfBookidBagid(download.BookId(), download.BagId());
        const bool file = fnd::Paths::exists(download.packagePath());
        events.push_back(what + " " + row->state().value_or("-") + (file ? " file" : " no file"));
    }
};

// The header has 17 bytes, so packageBody(100) is 117 bytes long. The payload is mere letters and
// no archive: it serves for transfers that fail, stall or are stopped, while tests that expect
// completion use wholePackage.
std::string packageBody(size_t payloadBytes) {
    std::string body = "foliareaderbag1.0";
    for (size_t i = 0; i < payloadBytes; ++i) body.push_back(static_cast<char>('a' + i % 26));
    return body;
}

// A whole package of three readable chapters.
std::string wholePackage() {
    return packageBytes(zipBytes(packageEntries("77", 1, 3, 3)));
}

std::filesystem::path downloads() {
    return fnd::Paths::documents() / "Foliadownloads";
}

// Every name in the downloads folder, sorted.
std::vector<std::string> downloadedNames() {
    std::vector<std::string> names;
    // With an error code a folder that does not exist gives an empty list and no exception, so
    // tests can ask before any download has created it.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(downloads(), error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives "-" when the package has no row or its row has no state.
std::string rowState(const std::string& bookId, const std::string& bagId) {
    data store;
    return store.getDataFromBookBagOfBookidBagid(bookId, bagId)->state().value_or("-");
}

// Adds the clock, the recorder and the ways to start a download to the shelf service environment.
// The recorder is held here and handed to downloads weakly, so it lives as long as this fixture
// keeps it.
class FileDownload2Test : public ShelfServiceTest {
protected:
    // Delays, stalls, the idle time-out and the least rate all follow this clock.
    fnd::ManualClockScope clock_;

    // Stores the package as queued, state 0, which is what the screen does before it starts a
    // download.
    void record(const std::string& bookId, const std::string& bagId) {
        data store;
        store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
            std::string("书"), bookId, bagId, std::string("第1-30章"), std::string("作者"), std::string(""),
            std::string("0"));
    }

    // Takes a path on the fixture's server, not a full URL. The row is stored first, so that there
    // is a state for the download to change. The defaults, book 77 and package 3, give the key 773
    // and the file name 773.flb.
    std::shared_ptr<FileDownload2> start(const std::string& path, const std::string& bookId = "77",
                                         const std::string& bagId = "3") {
        record(bookId, bagId);
        return FileDownload2::startWithUrlBookIdBagIdDelegate(url(path), bookId, bagId,
                                                              recorder->weakAs<FileDownloadDelegate>());
    }

    // True from the first callback on, so a test that starts several downloads must clear the
    // events in between or it would stop waiting at once.
    bool ended() const { return !recorder->events.empty(); }
    // The sample configuration with other transfer limits.
    void useLimits(long long maxBytes, long long minRate = 512, long long slowSeconds = 60) {
        // The server's port has to be given again: the sample configuration's default host points
        // elsewhere, and built URLs would miss the fixture's server.
        auto config = sampleOperatorConfig("127.0.0.1:" + std::to_string(server.port()));
        config.packageMaxBytes = maxBytes;
        config.downloadMinBytesPerSecond = minRate;
        // The least rate is judged over this many seconds.
        config.downloadSlowSeconds = slowSeconds;
        OperatorConfig::use(config);
    }

    std::shared_ptr<DownloadRecorder> recorder = std::make_shared<DownloadRecorder>();
};

// Uses the initialiser with a progress bar and a label, so the row, delegate, key and queue entry,
// which start() otherwise takes care of, are set by hand here.
TEST_F(FileDownload2Test, ACompleteTransferBecomesThePackageFileAndLeavesTheQueue) {
    const std::string body = wholePackage();
    FixtureReply reply;
    reply.chunks = {body.substr(0, 100), body.substr(100, 100), body.substr(200)};
    server.setReply("/pkg.flb", reply);

    auto progress = std::make_shared<ui::ProgressView>();
    auto label = std::make_shared<ui::Label>();
    record("77", "3");
    auto download = FileDownload2::initWithBagLoadInfoUrlBookIdBagIdProgressLabel(nullptr, url("/pkg.flb"),
                                                                                  "77", "3", progress, label);
    download->setDelegate1(recorder->weakAs<FileDownloadDelegate>());
    download->setPrimaryKey(FileDownload2::primaryKeyOfBookIdBagId("77", "3"));
    app->queue().push_back(download);
    EXPECT_EQ(download->savedPath(), fnd::Paths::documents().string() + "/Foliadownloads/");
    EXPECT_EQ(download->primaryKey(), 773);
    // The delegate is set after the download was created, which works only because callbacks wait
    // for the run loop.
    EXPECT_TRUE(recorder->events.empty()) << "no callback before the run loop turns";

    ASSERT_TRUE(advanceUntil([&] { return ended(); }));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"complete 2 file"});
    std::string written;
    ASSERT_TRUE(fnd::Paths::readFile(downloads() / "773.flb", written));
    // Three chunks must be joined in order, with no byte lost or repeated at the seams.
    EXPECT_EQ(written, body);
    EXPECT_EQ(downloadedNames(), std::vector<std::string>{"773.flb"});
    EXPECT_TRUE(app->queue().empty());
    EXPECT_EQ(download->bytesReceived(), body.size());
    EXPECT_DOUBLE_EQ(download->sinderint(), 1.0);
    EXPECT_DOUBLE_EQ(progress->progress(), 1.0);
    EXPECT_EQ(label->text(), "100%");
    ASSERT_TRUE(download->downloadResponse());
    EXPECT_EQ(download->downloadResponse()->statusCode, 200);
    EXPECT_EQ(download->downloadResponse()->expectedContentLength, static_cast<long long>(body.size()));
    EXPECT_EQ(server.lastRequest().method, "GET");
}

// A reply without a length has no total to divide by: the expected length is -1 and the fraction
// stays 0 to the end, even though the package completes. It still marks its end, unlike the raw
// reply further down that merely closes the connection and fails.
TEST_F(FileDownload2Test, AReplyWithoutALengthStillFillsTheFileButShowsNoProgress) {
    const std::string body = wholePackage();
    FixtureReply reply;
    reply.chunks = {body.substr(0, 250), body.substr(250)};
    reply.withLength = false;
    server.setReply("/pkg.flb", reply);
    auto download = start("/pkg.flb");
    ASSERT_TRUE(advanceUntil([&] { return ended(); }));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"complete 2 file"});
    std::string written;
    ASSERT_TRUE(fnd::Paths::readFile(downloads() / "773.flb", written));
    EXPECT_EQ(written, body);
    EXPECT_EQ(download->sinderint(), 0);
    EXPECT_EQ(download->downloadResponse()->expectedContentLength, -1);
}

// The server sends 117 bytes and then stalls for 5 s, which holds the download in its receiving
// state long enough to look at it and stop it.
TEST_F(FileDownload2Test, WhileDataArrivesTheRowIsDownloadingAndAStopLeavesNothing) {
    FixtureReply reply;
    reply.chunks = {packageBody(100)};
    reply.stallAfterChunks = 5;
    server.setReply("/pkg.flb", reply);
    auto download = start("/pkg.flb");
    EXPECT_EQ(rowState("77", "3"), "0");
    ASSERT_TRUE(advanceUntil([&] { return download->bytesReceived() == 117; }));
    EXPECT_EQ(rowState("77", "3"), "1");
    EXPECT_EQ(downloadedNames().size(), 1u);
    EXPECT_NE(downloadedNames()[0], "773.flb") << "data goes to a file of the download's own";
    // All bytes sent so far are in, yet the fraction is below 1, so the reply announced more than
    // it has sent; 117 of 118 bytes, for example, give 0.9915.
    EXPECT_GT(download->sinderint(), 0.99);
    EXPECT_LT(download->sinderint(), 1.0);

    FileDownload2::stopDownloadsOfBookIdBagId("77", "3");
    EXPECT_FALSE(download->isRunning());
    EXPECT_TRUE(app->queue().empty());
    EXPECT_TRUE(downloadedNames().empty());
    // Gives a late callback time to show up, since a stopped download must not report to its
    // delegate.
    advanceFor(0.2);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(rowState("77", "3"), "1") << "a stop writes no state";
    // A second stop must do no harm to a download that has already ended.
    download->stopDownload();
    EXPECT_TRUE(downloadedNames().empty());
}

// Whatever goes wrong, the result is the same: the row is in state 3 before the callback, no file
// is left, neither temporary nor under the package's name, and the download is out of the queue.
TEST_F(FileDownload2Test, FailuresMarkTheRowFailedAndLeaveNoFileUnderThePackageName) {
    struct Case {
        const char* name;
        FixtureReply reply;
    };
    FixtureReply dropped;
    dropped.chunks = {packageBody(100)};
    dropped.stallAfterChunks = 0.1;
    FixtureReply refused;
    refused.drop = true;
    // The first case has the right package header but status 404, so the status alone must be
    // enough to refuse it. The third is the reverse: status 200 with a body that is no package.
    const Case cases[] = {
        {"error status with a package body", FixtureReply{404, packageBody(40)}},
        {"server error", FixtureReply{500, "<html>error</html>", "text/html"}},
        {"an error page sent as success", FixtureReply{200, "<html><body>维护中</body></html>", "text/html"}},
        {"an empty body", FixtureReply{200, ""}},
        {"cut off in the middle", dropped},
        {"no reply at all", refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Events of the previous case would make ended() true before this download had begun.
        recorder->events.clear();
        app->queue().clear();
        server.setReply("/pkg.flb", c.reply);
        auto download = start("/pkg.flb");
        ASSERT_TRUE(advanceUntil([&] { return ended(); }));
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 3 no file"});
        EXPECT_TRUE(downloadedNames().empty());
        EXPECT_TRUE(app->queue().empty()) << "a failed download leaves the queue";
        EXPECT_FALSE(download->isRunning());
    }
}

// Only a body that says where it ends, ends there and fits the package limit becomes a package,
// whatever its first bytes.
TEST_F(FileDownload2Test, ABodyCutShortWithoutALengthOrPastTheLimitFails) {
    // With a limit of 1000 bytes, the 117 bytes of the first two cases fail for their ending and
    // not their size, while the other two bodies, 1517 and 1217 bytes, are too long.
    useLimits(1000);
    const std::string whole = packageBody(100);
    RawReplyServer shortOfLength("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
                                 whole);
    RawReplyServer withoutLength("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + whole);
    FixtureReply tooLarge{200, packageBody(1500)};
    FixtureReply tooLargeChunked;
    // The first chunk, 617 bytes, is within the limit and the second takes the total to 1217.
    // Without an announced length only counting the bytes as they come can notice this.
    tooLargeChunked.chunks = {packageBody(600), std::string(600, 'x')};
    tooLargeChunked.withLength = false;
    server.setReply("/large.flb", tooLarge);
    server.setReply("/chunked.flb", tooLargeChunked);
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"ends before its length", shortOfLength.url("/p.flb")},
        {"closes without a length", withoutLength.url("/p.flb")},
        {"announces more than a package may be", url("/large.flb")},
        {"sends more than a package may be", url("/chunked.flb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        record("77", "3");
        // Two of the URLs belong to other servers, so start(), which puts the fixture's address in
        // front, cannot be used.
        auto download = FileDownload2::startWithUrlBookIdBagIdDelegate(
            c.url, "77", "3", recorder->weakAs<FileDownloadDelegate>());
        ASSERT_TRUE(advanceUntil([&] { return ended(); }));
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 3 no file"});
        EXPECT_TRUE(downloadedNames().empty());
        EXPECT_TRUE(app->queue().empty());
    }
}

// A body cut short but sent with the length of what was sent, or a whole archive whose chapters do not
// read, is no package: the row is failed and nothing carries the package's name.
TEST_F(FileDownload2Test, APackageWhoseChaptersDoNotReadFails) {
    const std::string whole = wholePackage();
    // The length sent is that of the half, so the transfer itself ends properly and only reading
    // the archive can show that the package is cut.
    const std::string cut = whole.substr(0, whole.size() / 2);
    RawReplyServer cutShort("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(cut.size()) +
                            "\r\nConnection: close\r\n\r\n" + cut);
    // These three are well-formed archives with a fault in their contents: a chapter is listed but
    // has no entry, a chapter is there with an empty text, or the contents list names none.
    ZipEntries missingChapter = packageEntries("77", 1, 3, 3);
    missingChapter.erase(missingChapter.begin() + 1);
    ZipEntries emptyChapter = packageEntries("77", 1, 3, 3);
    emptyChapter[2].second = chapterXml("773", "", "772", "");
    ZipEntries noChapters = {{"chapterinfo.xml", tocXml({})}, {"bookcover.xml", coverXml("77", "唐诗")}};
    server.setReply("/missing.flb", FixtureReply{200, packageBytes(zipBytes(missingChapter))});
    server.setReply("/empty.flb", FixtureReply{200, packageBytes(zipBytes(emptyChapter))});
    server.setReply("/none.flb", FixtureReply{200, packageBytes(zipBytes(noChapters))});
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"cut short with a matching length", cutShort.url("/p.flb")},
        {"a listed chapter missing", url("/missing.flb")},
        {"a chapter without text", url("/empty.flb")},
        {"no chapters listed", url("/none.flb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        record("77", "3");
        auto download = FileDownload2::startWithUrlBookIdBagIdDelegate(
            c.url, "77", "3", recorder->weakAs<FileDownloadDelegate>());
        ASSERT_TRUE(spinUntil([&] { return ended(); }));
        EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 3 no file"});
        EXPECT_TRUE(downloadedNames().empty()) << "the check leaves nothing behind";
        EXPECT_TRUE(app->queue().empty());
    }
}

// A transfer that keeps sending, but far below the least rate, fails like an idle one.
TEST_F(FileDownload2Test, ATricklingTransferFails) {
    // At least 1000 bytes a second are asked for, judged over one second. The trickle sends 20
    // bytes and then 10 every tenth of a second, about 100 a second, so it is never idle for long
    // and only the rate can end it.
    useLimits(1 << 20, 1000, 1);
    FixtureReply trickle;
    for (int i = 0; i < 40; ++i) trickle.chunks.push_back(i == 0 ? packageBody(3) : std::string(10, 'z'));
    trickle.chunkDelay = 0.1;
    server.setReply("/pkg.flb", trickle);
    const double began = clock_.clock().now();
    auto download = start("/pkg.flb");
    ASSERT_TRUE(advanceUntil([&] { return ended(); }, 10));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 3 no file"});
    // The trickle takes 3.9 s of the clock.
    EXPECT_LT(clock_.clock().now() - began, 3.5) << "failed before the trickle ended";
    EXPECT_TRUE(downloadedNames().empty());
}

// Deleting a package stops every queued download of it (not of the package with the same key) and takes
// the package file and any temporary file of it along, also one an earlier run left.
TEST_F(FileDownload2Test, DeletingAPackageTakesItsDownloadsAndFiles) {
    // Book 77 package 3 and book 7 package 73 both have the key 773, so deleting has to go by the
    // two ids; going by the key would stop the other package's download as well.
    FixtureReply stalled;
    stalled.chunks = {packageBody(10)};
    stalled.stallAfterChunks = 5;
    server.setReply("/pkg.flb", stalled);
    auto first = start("/pkg.flb");
    auto second = start("/pkg.flb");
    auto other = start("/pkg.flb", "7", "73");
    // Both downloads must have received something, so that there is work under way to stop when
    // the package is deleted.
    ASSERT_TRUE(advanceUntil([&] { return first->bytesReceived() > 0 && second->bytesReceived() > 0; }));
    ASSERT_TRUE(fnd::Paths::atomicWrite(downloads() / "773.flb.download-Ab12Cd", "left by a crash"));
    ASSERT_EQ(DownloadQueue::downloadsOf("77", "3").size(), 2u);

    DownloadQueue::deletePackage("77", "3");
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(second->isRunning());
    EXPECT_TRUE(other->isRunning());
    ASSERT_EQ(app->queue().size(), 1u);
    EXPECT_EQ(app->queue()[0], other);
    data store;
    // No state means that the row itself is gone.
    EXPECT_FALSE(store.getDataFromBookBagOfBookidBagid(std::string("77"), std::string("3"))->state());
    for (const auto& name : downloadedNames())
        EXPECT_EQ(name.find("773.flb.download-Ab12Cd"), std::string::npos);
    EXPECT_EQ(downloadedNames().size(), 1u) << "only the other package's own temporary file";
    other->stopDownload();
    // Neither the deletion nor the stop reports to the delegate.
    EXPECT_TRUE(recorder->events.empty());
}

// A launch finds nothing downloading: rows an earlier run left queued or downloading become failed and
// its temporary files go; downloaded and failed rows and package files stay.
TEST_F(FileDownload2Test, ResettingInterruptedDownloadsMarksThemFailedAndRemovesTheirFiles) {
    // One row for each state: 0 and 1 must become 3, while 2 and 3 stay as they are.
    for (const auto& [bag, state] :
         std::vector<std::pair<std::string, std::string>>{{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}}) {
        data store;
        store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
            std::string("书"), std::string("77"), bag, std::string("第1-30章"), std::string("作者"),
            std::string(""), state);
    }
    // No download has run in this test, so the folder has to be made before files are put there.
    ASSERT_TRUE(fnd::Paths::makeFolders(downloads()));
    ASSERT_TRUE(fnd::Paths::atomicWrite(downloads() / "771.flb.download-x1y2z3", "half"));
    ASSERT_TRUE(fnd::Paths::atomicWrite(downloads() / "773.flb", packageBody(5)));
    DownloadQueue::resetInterruptedDownloads();
    EXPECT_EQ(rowState("77", "1"), "3");
    EXPECT_EQ(rowState("77", "2"), "3");
    EXPECT_EQ(rowState("77", "3"), "2");
    EXPECT_EQ(rowState("77", "4"), "3");
    EXPECT_EQ(downloadedNames(), std::vector<std::string>{"773.flb"});
}

// Ids become part of a file name, so one with a path separator could lead out of the folder, and
// an empty one names no package. Such a download still gets its row marked failed and its
// callback, after the run loop turns, but no request is sent and nothing is written.
TEST_F(FileDownload2Test, IdsThatWouldLeaveTheDownloadsFolderFailWithoutTouchingTheDisk) {
    const char* const ids[][2] = {{"../77", "3"}, {"77", "../../x"}, {"77", "3/4"}, {"", "3"}, {"77", ""}};
    server.setReply("/pkg.flb", FixtureReply{200, packageBody(10)});
    for (const auto& id : ids) {
        SCOPED_TRACE(std::string(id[0]) + " " + id[1]);
        recorder->events.clear();
        auto download = start("/pkg.flb", id[0], id[1]);
        EXPECT_TRUE(recorder->events.empty());
        ASSERT_TRUE(advanceUntil([&] { return ended(); }));
        // Only the state is compared here, not whether the recorder saw a file.
        EXPECT_EQ(recorder->events.front().substr(0, 6), "fail 3");
        EXPECT_EQ(rowState(id[0], id[1]), "3");
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(fnd::Paths::exists(fnd::Paths::documents() / "x"));
    EXPECT_TRUE(downloadedNames().empty());
}

TEST_F(FileDownload2Test, ARestartReplacesAStaleFileAndTheFinishRemovesOnlyItsOwnPackage) {
    // Starting again removes the old package file at once, so when the new attempt fails nothing
    // remains that could pass for a finished package.
    ASSERT_TRUE(fnd::Paths::makeFolders(downloads()));
    ASSERT_TRUE(fnd::Paths::atomicWrite(downloads() / "773.flb", "half of an old attempt"));

    FixtureReply failing;
    failing.drop = true;
    server.setReply("/fail.flb", failing);
    auto failed = start("/fail.flb");
    EXPECT_FALSE(fnd::Paths::exists(downloads() / "773.flb")) << "replaced before any data arrives";
    ASSERT_TRUE(advanceUntil([&] { return ended(); }));
    EXPECT_TRUE(app->queue().empty()) << "the failed attempt left the queue";

    // Book 7 package 73 has the same key, but it is another package and keeps running.
    FixtureReply stalled;
    stalled.chunks = {packageBody(10)};
    stalled.stallAfterChunks = 5;
    server.setReply("/other.flb", stalled);
    auto other = start("/other.flb", "7", "73");
    // Equal keys are what makes the next part meaningful: with different ones a removal by key
    // alone would also leave the other download in the queue.
    ASSERT_EQ(other->primaryKey(), failed->primaryKey());

    server.setReply("/pkg.flb", FixtureReply{200, wholePackage()});
    recorder->events.clear();
    auto restart = start("/pkg.flb");
    // The stalled download and the restart are queued together; the finish must take out the
    // restart only.
    ASSERT_EQ(app->queue().size(), 2u);
    ASSERT_TRUE(advanceUntil([&] { return ended(); }));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"complete 2 file"});
    ASSERT_EQ(app->queue().size(), 1u);
    EXPECT_EQ(app->queue()[0], other);
    EXPECT_TRUE(other->isRunning());
    other->stopDownload();
}

// The key is the number read from the two ids written one after the other, so 12 + 34 and 123 + 4
// both give 1234: it does not identify a package by itself. Text that is no number gives 0.
TEST_F(FileDownload2Test, KeysJoinTheIdsAndSaturate) {
    struct Case {
        const char* book;
        const char* bag;
        int key;
    };
    // Results above the largest 32-bit int stay at 2147483647. The last cases stand around that
    // edge: 2147483646 is kept, 2147483647 just fits, and 2147483648 is cut down to it.
    const Case cases[] = {
        {"12", "34", 1234},
        {"123", "4", 1234},
        {"1234567890", "1", 2147483647},
        {"9999999999", "7", 2147483647},
        {"abc", "1", 0},
        {"21474836", "47", 2147483647},
        {"21474836", "48", 2147483647},
        {"2147483", "646", 2147483646},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.book) + "+" + c.bag);
        EXPECT_EQ(FileDownload2::primaryKeyOfBookIdBagId(c.book, c.bag), c.key);
    }
}

// A URL from the list is used unchanged; an empty or absent one is replaced by the chapter
// download address. A package holds 30 chapters, so its first is (bag - 1) * 30 + 1: 1 for package
// 1, 31 for package 2 and 271 for package 10.
TEST_F(FileDownload2Test, TheUrlIsTheListsOrTheChapterDownloadOfThePackagesFirstChapter) {
    EXPECT_EQ(FileDownload2::urlOfBookIdBagIdListUrl("77", "3", std::string("http://cdn.example/77_3.flb")),
              "http://cdn.example/77_3.flb");
    const struct {
        const char* bag;
        const char* zid;
    } cases[] = {{"1", "1"}, {"2", "31"}, {"10", "271"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bag);
        const std::string built = FileDownload2::urlOfBookIdBagIdListUrl("77", c.bag, std::string(""));
        const std::string prefix = "http://127.0.0.1:" + std::to_string(server.port()) +
                                   "/reader/bc_chapter_download.php?bid=77&zid=" + c.zid +
                                   "&znum=30&vs=1.0&soft_id=12&";
        // Only the beginning is compared, as more fields follow soft_id.
        EXPECT_EQ(built.substr(0, prefix.size()), prefix);
        EXPECT_EQ(FileDownload2::urlOfBookIdBagIdListUrl("77", c.bag, std::nullopt).substr(0, prefix.size()),
                  prefix);
    }

    server.setReply("/reader/bc_chapter_download.php", FixtureReply{200, wholePackage()});
    // start() expects a path and adds the server's address itself, so the address is cut from the
    // built URL first.
    auto download =
        start(FileDownload2::urlOfBookIdBagIdListUrl("77", "2", std::nullopt)
                  .substr(std::string("http://127.0.0.1:" + std::to_string(server.port())).size()),
              "77", "2");
    ASSERT_TRUE(advanceUntil([&] { return ended(); }));
    const FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.path, "/reader/bc_chapter_download.php");
    ASSERT_GE(got.queryFields.size(), 5u);
    EXPECT_EQ(Fields(got.queryFields.begin(), got.queryFields.begin() + 5),
              (Fields{{"bid", "77"}, {"zid", "31"}, {"znum", "30"}, {"vs", "1.0"}, {"soft_id", "12"}}));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"complete 2 file"});
}

// Waits on the row's state because ended() would go through the recorder, which is gone by then.
TEST_F(FileDownload2Test, AGoneDelegateOrNoApplicationDelegateStillEndsTheDownload) {
    server.setReply("/pkg.flb", FixtureReply{200, wholePackage()});
    // Without an application delegate there is no queue to hold the download either.
    ui::Application::shared().reset();
    auto download = start("/pkg.flb");
    // This was the only lasting reference to the recorder, so the download's weak delegate is now
    // empty.
    recorder.reset();
    std::weak_ptr<FileDownload2> weak = download;
    download.reset();
    ASSERT_TRUE(advanceUntil([&] { return rowState("77", "3") == "2"; }));
    // The state is written before the last references are let go, so the loop gets up to one more
    // second to release the download.
    advanceUntil([&] { return weak.expired(); }, 1.0);
    EXPECT_TRUE(weak.expired()) << "nothing holds a finished download";
    EXPECT_EQ(downloadedNames(), std::vector<std::string>{"773.flb"});
}

}  // namespace
}  // namespace folia::test
