/*
 * Runs the reader's services against a sample server in the same process and compares what they
 * parsed with the server's own library. Each test sends its requests, waits until the delegate has
 * seen the end where the service is asynchronous, checks the result, and finally goes through the
 * server's log for complaints about the requests. The package test fetches the file over a raw
 * connection, stores it and its database record, and then reads chapters from it locally.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SampleServer.h"
#include "reader/ReadLocalService.h"
#include "reader/ReadOnLineService.h"
#include "reader/TurnDirectoryService.h"
#include "tests/reader/PackageFixture.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/RawHttp.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// The reader's requests against the sample server's book, which checks each request strictly.
class ReadOnLineServiceSampleServerTest : public ::testing::Test {
protected:
    ReadOnLineServiceSampleServerTest() {
        // Port 0 leaves the choice of a free port to the system, so the services can be pointed at
        // the server only after it has started.
        port = server.start(0);
        env.pointAt(port);
    }

    // A fatal assertion here leaves only this helper, so after a timeout the calling test goes on
    // to its own checks.
    void wait() {
        ASSERT_TRUE(spinUntil([&] { return delegate->ended(); }));
    }

    // A request may get a usable answer and still be noted as faulty, so this is called last, when
    // the test's requests are in the log.
    void expectNoProblems() {
        for (const auto& entry : server.log().entries()) {
            for (const auto& problem : entry.problems) ADD_FAILURE() << entry.path << ": " << problem;
        }
    }

    ServiceTestEnv env;
    sample::SampleServer server;
    int port = 0;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ReadOnLineServiceSampleServerTest, AChapterArrivesEncodedAndDecodes) {
    auto service = ReadOnLineService::initWithFrom(1);
    service->setDelegate(delegate);
    // A chapter id is the book id followed by a four-digit number: 10001 and 0002 make 100010002,
    // whose neighbours end in 0001 and 0003.
    service->getContentOfBookidAndChapterIdFromFunc("10001", "100010002", "Test");
    wait();
    const sample::Book& book = *server.library().book("10001");
    EXPECT_EQ(service->chapter().ChapterName(), server.library().chapterTitle(book, 2));
    EXPECT_EQ(service->chapter().ChapterContent(), server.library().chapterText(book, 2));
    EXPECT_EQ(service->chapter().ImageUrl(),
              "http://127.0.0.1:" + std::to_string(port) + "/covers/10001.png");
    EXPECT_EQ(service->chapter().PreChapterId(), "100010001");
    EXPECT_EQ(service->chapter().NextChapterId(), "100010003");
    expectNoProblems();
}

TEST_F(ReadOnLineServiceSampleServerTest, TheCatalogueListsVolumesThenAVolumesChapters) {
    auto service = std::make_shared<TurnDirectoryService>();
    service->setDelegate(delegate);
    // Without a volume id the reply lists volumes, and the entry's chapterId then holds a volume
    // id. The "2" read from the second entry is what the next request passes.
    service->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize("10001", std::nullopt, 1, 40);
    wait();
    EXPECT_NE(service->GatherId(), "");
    EXPECT_EQ(service->Vid(), "0");
    ASSERT_EQ(service->directoryList().size(), 4u);
    EXPECT_EQ(service->directoryList()[1]->chapterId(), "2");

    // The recorded end of the first request is dropped, so that the wait below is for the second
    // one.
    delegate->events.clear();
    service->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize("10001", "2", 1, 40);
    wait();
    EXPECT_EQ(service->Vid(), "2");
    // The second volume holds chapters 25 to 60.
    ASSERT_EQ(service->directoryList().size(), 36u);
    EXPECT_EQ(service->directoryList()[0]->chapterId(), "100010025");
    EXPECT_EQ(service->directoryList()[0]->bookChapter(),
              server.library().chapterTitle(*server.library().book("10001"), 25));
    expectNoProblems();
}

TEST_F(ReadOnLineServiceSampleServerTest, ThePackageFileUnpacksAndReads) {
    auto base = std::make_shared<ServiceBase>();
    const std::string url = base->returnUrl("bc_chapter_download.php?bid=10010&zid=1&znum=30&vs=1.0");
    const std::string target = url.substr(url.find('/', std::string("http://").size()));
    const std::string reply =
        rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    ASSERT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
    // The first blank line ends the headers. Everything after its four bytes is the package, which
    // is binary and may contain the same sequence again.
    writePackageFile("10010", "1", reply.substr(reply.find("\r\n\r\n") + 4));
    data().initDataBase_fromFunc("AppDelegate");
    data().insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string("校园四季"), std::string("10010"), std::string("1"), packageLabel(1),
        std::string("林间客"), url, std::string("2"));

    const sample::Book& book = *server.library().book("10010");
    const auto first = ReadLocalService::getFirstChapterOfBookidAndBagid("10010", "1");
    EXPECT_EQ(first->chapterid(), "100100001");
    EXPECT_EQ(first->chapterName(), server.library().chapterTitle(book, 1));
    EXPECT_EQ(first->chapterContent(), server.library().chapterText(book, 1));
    const auto last = ReadLocalService::getLastChapterOfBookidAndBagid("10010", "1");
    // The request asks for up to 30 chapters but the book ends at its eighth, so this last chapter
    // has an empty next id and asking for its neighbour gives kNoNeighbour.
    EXPECT_EQ(last->chapterid(), "100100008");
    EXPECT_EQ(last->nextChpaterid(), "");
    EXPECT_TRUE(ReadLocalService::getImageOfBookidAndBagidAndCharpt("10010", "1", packageLabel(1)));
    EXPECT_EQ(ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("10010", "1", "100100008.xml")
                  ->state(),
              ChapterItem::kNoNeighbour);
    expectNoProblems();
}

}  // namespace
}  // namespace folia::test
