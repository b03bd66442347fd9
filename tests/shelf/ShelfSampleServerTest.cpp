/*
 * Drives the shelf's services and the package download against a sample server running inside the
 * test. The fixture starts that server, points the operator settings at its port and stores an
 * account before a test body runs. A service call goes through run(), which waits on the shared
 * recording delegate, while a download reports to its own Finished object and leaves its state in
 * the store. The results are then compared with the sample library, so the expected numbers follow
 * from its books.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "SampleServer.h"
#include "codec/Zip.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "shelf/BookMarkService.h"
#include "shelf/CollectionService.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/FileDownload2.h"
#include "shelf/LookHistoryService.h"
#include "shelf/SeenService.h"
#include "shelf/SubscribeService.h"
#include "tests/shelf/ShelfServiceEnv.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// The payload of a package file: the blocks after the signature without their filler bytes.
std::optional<std::string> payloadOf(const std::string& file) {
    const std::string signature = "foliareaderbag1.0";
    // A file shorter than the signature also compares unequal, so it gives nullopt as well.
    if (file.compare(0, signature.size(), signature) != 0) return std::nullopt;
    std::string payload;
    // Each step covers 128 payload bytes and one filler byte, and append stops at the end of the
    // file, so a short last block is kept. A file of 156 bytes gives 128 bytes from offset 17 and
    // 10 from offset 146, 138 in all.
    for (size_t at = signature.size(); at < file.size(); at += 129) payload.append(file, at, 128);
    return payload;
}

class Finished : public fnd::Object, public FileDownloadDelegate {
public:
    void downloadComplete(FileDownload2&) override { outcome = "complete"; }
    void downloadCompleteFail(FileDownload2&) override { outcome = "fail"; }
    // Empty while the download is running, which is what the tests wait on.
    std::string outcome;
};

class ShelfSampleServerTest : public ShelfServiceTest {
protected:
    // The base constructor has already pointed the environment at the fixture server, so the
    // operator plist is set here to lead to the sample server. The server must start first,
    // because the plist is built from the port it returns.
    ShelfSampleServerTest() {
        sampleServer.log().setSink([](const std::string&) {});
        port = sampleServer.start(0);
        useOperatorPlist(sampleServer.op().configPlist(port));
        fnd::Defaults::standard().setString("userid", "8000101");
        fnd::Defaults::standard().setString("session", "0123456789abcdef0123456789abcdef");
    }

    // The services share the fixture's one delegate, so calls have to run one after another for
    // run() to tell whose end it saw.
    template <class S>
    std::shared_ptr<S> make() {
        auto service = std::make_shared<S>();
        service->setDelegate(delegate);
        return service;
    }

    // Runs one call to its end; true when it finished.
    bool run(const std::function<void()>& call) {
        // Events of an earlier call are dropped so that the last event read below belongs to this
        // one.
        delegate->events.clear();
        call();
        if (!spinUntil([&] { return delegate->ended(); })) return false;
        // A prefix test: "finished 14" passes and "failed 14" does not.
        return delegate->events.back().rfind("finished", 0) == 0;
    }

    sample::SampleServer sampleServer;
    int port = 0;
};

TEST_F(ShelfSampleServerTest, PackageFilesDecodeToAFolderOfTheirChapters) {
    // The book has 66 chapters in packages of 30, so package 3 holds chapters 61 to 66 and package
    // 4 does not exist.
    const auto file = sampleServer.library().packageFile("10005", 3);
    ASSERT_TRUE(file);
    const auto payload = payloadOf(*file);
    ASSERT_TRUE(payload);
    ASSERT_EQ(codec::unzipBufferTo(*payload, fnd::Paths::documents() / "p", true), codec::UnzipResult::Ok);
    std::string info;
    ASSERT_TRUE(fnd::Paths::readFile(fnd::Paths::documents() / "p" / "chapterinfo.xml", info));
    EXPECT_EQ(info.rfind("<?xml", 0), 0u);
    EXPECT_NE(info.find("name=\"100050061.xml\""), std::string::npos);
    EXPECT_NE(info.find("name=\"100050066.xml\""), std::string::npos);
    EXPECT_EQ(info.find("100050067.xml"), std::string::npos);
    EXPECT_TRUE(fnd::Paths::exists(fnd::Paths::documents() / "p" / "bookcover.xml"));
    EXPECT_TRUE(fnd::Paths::exists(fnd::Paths::documents() / "p" / "image"));
    EXPECT_FALSE(sampleServer.library().packageFile("10005", 4));
    EXPECT_FALSE(sampleServer.library().packageFile("9", 1));
}

TEST_F(ShelfSampleServerTest, TheShelfsCallsAreAcceptedAndAnsweredFromTheSampleLibrary) {
    ASSERT_GT(port, 0);
    auto directory = make<DownLoadDirectoryService>();
    ASSERT_TRUE(run([&] { directory->getDirectoryPage("10005", "1"); }));
    ASSERT_EQ(directory->array().size(), 3u);
    EXPECT_EQ(directory->itemId(), "10005");
    EXPECT_EQ(directory->array()[1]->itemId(), "2");
    EXPECT_EQ(directory->array()[1]->itemTitle(), "第31-60章");

    data store;
    // The download reports its progress in this row, so it is stored first. It starts in state "0"
    // and is expected to reach "2" on success.
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string("剑影江湖"), std::string("10005"), std::string("2"), std::string("第31-60章"),
        std::string("寒江雪"), std::string(""), std::string("0"));
    auto finished = std::make_shared<Finished>();
    auto download = FileDownload2::startWithUrlBookIdBagIdDelegate(
        FileDownload2::urlOfBookIdBagIdListUrl("10005", "2", directory->array()[1]->imgurl()), "10005", "2",
        finished->weakAs<FileDownloadDelegate>());
    ASSERT_TRUE(spinUntil([&] { return !finished->outcome.empty(); }));
    EXPECT_EQ(finished->outcome, "complete");
    std::string file;
    ASSERT_TRUE(fnd::Paths::readFile(download->packagePath(), file));
    // The package is kept on disk exactly as served, still with its signature and filler bytes.
    EXPECT_EQ(file, sampleServer.library().packageFile("10005", 2));
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("10005"), std::string("2"))->state(), "2");

    auto follow = make<SubscribeService>();
    ASSERT_TRUE(run([&] { follow->addSubscribeWithBookId("10001"); }));
    EXPECT_EQ(follow->addResult(), "1");
    ASSERT_TRUE(follow->subId());
    ASSERT_TRUE(run([&] { follow->getAllSubscribeBooks(); }));
    ASSERT_EQ(follow->dataArray().size(), 1u);
    EXPECT_EQ(follow->updater_number(), 1);
    EXPECT_EQ(follow->dataArray()[0]->bagid(), follow->subId());
    // Marking updates as seen takes the book id, while removing the subscription below takes the
    // subscription id that the add reply left in subId().
    ASSERT_TRUE(run([&] { follow->cancleUpdateWithBookId("10001"); }));
    ASSERT_TRUE(run([&] { follow->getAllSubscribeBooks(); }));
    EXPECT_EQ(follow->updater_number(), 0);
    ASSERT_TRUE(run([&] { follow->delSubscribeWithBookId(*follow->subId()); }));
    EXPECT_EQ(follow->delResult(), "1");

    auto collect = make<CollectionService>();
    ASSERT_TRUE(run([&] { collect->collectionWithBookid("10002"); }));
    EXPECT_EQ(collect->addResult(), "100");
    ASSERT_TRUE(run([&] { collect->getAllCollections(); }));
    ASSERT_EQ(collect->dataArray().size(), 1u);
    EXPECT_EQ(collect->dataArray()[0]->itemTitle(), "长街旧梦");
    // colid() comes from the earlier add reply and has to survive the list call for this
    // dereference to hold.
    ASSERT_TRUE(run([&] { collect->cancleCollectionwithColId(*collect->colid()); }));
    EXPECT_EQ(collect->delResult(), "100");

    auto counts = make<BookMarkService>();
    // Counts come back in the order of the ids asked for: 66 for 10005, then 72 for 10002.
    ASSERT_TRUE(run([&] { counts->getAllNewMark("10005,10002"); }));
    ASSERT_EQ(counts->markArray().size(), 2u);
    EXPECT_EQ(counts->markArray()[0]->chapternumber, 66);
    EXPECT_EQ(counts->markArray()[1]->chapternumber, 72);

    auto seen = make<SeenService>();
    // Recording a look at 10003 is what puts the single book into the history read next.
    ASSERT_TRUE(run([&] { seen->getData("10003"); }));
    auto looks = make<LookHistoryService>();
    ASSERT_TRUE(run([&] { looks->getAllHistoryBooks(); }));
    ASSERT_EQ(looks->bookArray().size(), 1u);
    EXPECT_EQ(looks->bookArray()[0]->itemId(), "10003");
    ASSERT_TRUE(run([&] { looks->deleteBooks("10003"); }));
    EXPECT_TRUE(looks->sucess());

    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // problems the server noted.
    EXPECT_EQ(sampleServer.log().allProblems(), std::vector<std::string>{});
}

// Book 10002 has 72 chapters, so its packages end at 3 and number 5 is unknown. The refusal must
// show in three places: the delegate, state "3" in the row, and no file named from book id plus
// package id.
TEST_F(ShelfSampleServerTest, AnUnknownPackageIsAnErrorPageThatTheDownloadRefuses) {
    auto finished = std::make_shared<Finished>();
    data store;
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string("x"), std::string("10002"), std::string("5"), std::string("第121-150章"),
        std::string("y"), std::string(""), std::string("0"));
    FileDownload2::startWithUrlBookIdBagIdDelegate(
        FileDownload2::urlOfBookIdBagIdListUrl("10002", "5", std::nullopt), "10002", "5",
        finished->weakAs<FileDownloadDelegate>());
    ASSERT_TRUE(spinUntil([&] { return !finished->outcome.empty(); }));
    EXPECT_EQ(finished->outcome, "fail");
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("10002"), std::string("5"))->state(), "3");
    EXPECT_FALSE(fnd::Paths::exists(fnd::Paths::documents() / "Foliadownloads" / "100025.flb"));
}

}  // namespace
}  // namespace folia::test
