#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "Library.h"
#include "codec/Zip.h"
#include "foundation/Paths.h"
#include "reader/ReadLocalService.h"
#include "store/data.h"
#include "tests/service/ServiceTestEnv.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

constexpr long long kNow = 1766016000;

// The chapter text as the reader shows it: each "<br>" a line break.
std::string shownText(std::string text) {
    for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at))
        text.replace(at, 4, "\n");
    return text;
}

// The payload of a package file: the blocks after the signature without their filler bytes.
std::optional<std::string> payloadOf(const std::string& file) {
    const std::string signature = "foliareaderbag1.0";
    if (file.compare(0, signature.size(), signature) != 0) return std::nullopt;
    std::string payload;
    for (size_t at = signature.size(); at < file.size(); at += 129) payload.append(file, at, 128);
    return payload;
}

const sample::Library& library() {
    static const sample::Library shared(sample::Library::kDefaultSeed, kNow);
    return shared;
}

TEST(LibraryTest, TheSameSeedGivesTheSameLibraryAndAnotherSeedOtherTexts) {
    const sample::Library again(sample::Library::kDefaultSeed, kNow);
    EXPECT_EQ(again.listing(), library().listing());
    const sample::Book& book = *library().book("10001");
    for (int n : {1, 2, 50, 96}) {
        EXPECT_EQ(again.chapterText(*again.book("10001"), n), library().chapterText(book, n));
        EXPECT_EQ(again.chapterTitle(*again.book("10001"), n), library().chapterTitle(book, n));
    }
    EXPECT_EQ(again.comments("10001").size(), library().comments("10001").size());

    const sample::Library other(7, kNow);
    EXPECT_NE(other.chapterText(*other.book("10001"), 1), library().chapterText(book, 1));
    // The books themselves stay where scripts find them.
    EXPECT_EQ(other.book("10001")->name, book.name);
}

TEST(LibraryTest, BooksSpreadOverTheBuiltInCategoriesWithBothStatesAndSources) {
    const std::map<std::string, std::set<std::string>> categories = {
        {"1", {"1", "7", "6", "5", "4", "3", "2"}},
        {"19", {"19", "22", "21", "20", "124"}},
        {"51", {"51", "122", "121", "53", "52"}},
        {"40", {"40", "8", "41", "32", "18", "62", "42", "46", "63", "127", "132", "38", "54", "50", "142"}},
    };
    std::set<std::string> mains;
    std::set<std::string> ids;
    std::map<std::string, int> works;
    int finished = 0;
    int otherSource = 0;
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        EXPECT_TRUE(ids.insert(book.id).second);
        ASSERT_TRUE(categories.count(book.mainCid));
        EXPECT_TRUE(categories.at(book.mainCid).count(book.childCid));
        mains.insert(book.mainCid);
        finished += book.finished;
        otherSource += !book.own();
        ++works[book.authorId];
        EXPECT_FALSE(book.name.empty());
        EXPECT_EQ(book.author, library().authorName(book.authorId));
        EXPECT_FALSE(book.description.empty());
        EXPECT_GE(book.groom, 0);
        EXPECT_LE(book.groom, 10);
        EXPECT_FALSE(book.tags.empty());
    }
    EXPECT_EQ(mains.size(), 4u);
    EXPECT_GT(finished, 0);
    EXPECT_LT(finished, static_cast<int>(library().books().size()));
    EXPECT_GE(otherSource, 2);
    EXPECT_GE(std::count_if(works.begin(), works.end(), [](const auto& w) { return w.second >= 3; }), 3);
    // The first main category holds more books than one list page of 40.
    EXPECT_GT(std::count_if(library().books().begin(), library().books().end(),
                            [](const sample::Book& b) { return b.mainCid == "1" && b.own(); }),
              40);
}

TEST(LibraryTest, LongBooksVolumesAndChapterLengths) {
    int long_ = 0;
    int manyVolumes = 0;
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        if (book.chapters >= 90 && book.packages() >= 3) ++long_;
        if (book.volumes.size() > 30) ++manyVolumes;
        int next = 1;
        for (const auto& volume : book.volumes) {
            EXPECT_EQ(volume.firstChapter, next);
            EXPECT_GT(volume.chapterCount, 0);
            EXPECT_FALSE(volume.title.empty());
            next += volume.chapterCount;
        }
        if (!book.volumes.empty()) {
            EXPECT_EQ(next, book.chapters + 1);
        }
        long long size = 0;
        for (int n = 1; n <= book.chapters; ++n) size += library().chapterLength(book, n);
        EXPECT_EQ(size, book.size);
    }
    EXPECT_GE(long_, 2);
    EXPECT_GE(manyVolumes, 2);

    for (const char* id : {"10001", "10003", "10012", "20001"}) {
        const sample::Book& book = *library().book(id);
        for (int n = 1; n <= book.chapters; ++n) {
            SCOPED_TRACE(std::string(id) + " chapter " + std::to_string(n));
            const std::string text = library().chapterText(book, n);
            const size_t length = sample::characterCount(shownText(text));
            EXPECT_EQ(length, static_cast<size_t>(library().chapterLength(book, n)));
            EXPECT_GE(length, 2000u);
            EXPECT_LE(length, 8000u);
            // No mark but the line breaks.
            EXPECT_EQ(shownText(text).find_first_of("<>"), std::string::npos);
            EXPECT_EQ(sample::Library::chapterNumber(book, sample::Library::chapterId(book, n)), n);
        }
        EXPECT_EQ(sample::Library::chapterNumber(book, sample::Library::chapterId(book, book.chapters + 1)),
                  0);
    }
}

TEST(LibraryTest, CommentsListsAndCoversAreThere) {
    EXPECT_GT(library().comments("10001").size(), 80u);
    EXPECT_TRUE(library().comments("10004").empty());
    EXPECT_TRUE(library().listsWith("10004").empty());
    EXPECT_FALSE(library().listsWith("10001").empty());
    const auto newest = library().comments("10001");
    for (size_t i = 1; i < newest.size(); ++i) EXPECT_GE(newest[i - 1].time, newest[i].time);
    for (const auto& list : library().bookLists()) {
        EXPECT_GE(list.books.size(), 3u) << list.id;
        for (const auto& [id, review] : list.books) {
            ASSERT_TRUE(library().book(id));
            EXPECT_TRUE(library().book(id)->own());
            EXPECT_FALSE(review.empty());
        }
    }

    std::set<std::string> pictures;
    for (const char* id : {"10001", "10002", "20001"}) {
        const std::string png = library().coverPicture(*library().book(id));
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        const auto be32 = [&](size_t at) {
            return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                   static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 168);
        EXPECT_EQ(be32(20), 220);
        pictures.insert(png);
    }
    EXPECT_EQ(pictures.size(), 3u);
}

TEST(LibraryTest, WithoutTheFortuneFilesTheBuiltInTextServes) {
    const sample::Corpus corpus = sample::Corpus::load("/nonexistent/folder");
    ASSERT_TRUE(corpus.isBuiltIn());
    const sample::Library small(1, kNow, corpus);
    EXPECT_EQ(small.books().size(), library().books().size());
    const sample::Book& book = *small.book("10003");
    for (int n : {1, 124}) {
        const size_t length = sample::characterCount(shownText(small.chapterText(book, n)));
        EXPECT_EQ(length, static_cast<size_t>(small.chapterLength(book, n)));
    }
    EXPECT_FALSE(small.chapterTitle(book, 1).empty());
    EXPECT_FALSE(sample::Corpus::installed().isBuiltIn());
}

// Every package of every book unpacks to well-formed files that hold what the server serves online.
TEST(LibraryTest, EveryPackageUnpacksToWellFormedFiles) {
    const TempHome home;
    for (const auto& book : library().books()) {
        EXPECT_FALSE(library().packageFile(book.id, 0));
        EXPECT_FALSE(library().packageFile(book.id, book.packages() + 1));
        for (int n = 1; n <= book.packages(); ++n) {
            SCOPED_TRACE(book.id + " package " + std::to_string(n));
            const auto file = library().packageFile(book.id, n);
            ASSERT_TRUE(file);
            const auto payload = payloadOf(*file);
            ASSERT_TRUE(payload);
            const auto folder = fnd::Paths::home() / (book.id + "_" + std::to_string(n));
            ASSERT_EQ(codec::unzipBufferTo(*payload, folder, true), codec::UnzipResult::Ok);
            size_t chapters = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name == "image") continue;
                std::string text;
                ASSERT_TRUE(fnd::Paths::readFile(entry.path(), text));
                const auto doc = xml::Document::parse(text);
                ASSERT_TRUE(doc.root()) << name;
                if (name == "chapterinfo.xml" || name == "bookcover.xml") continue;
                ++chapters;
                const int c = sample::Library::chapterNumber(book, name.substr(0, name.size() - 4));
                ASSERT_GT(c, 0) << name;
                EXPECT_EQ(doc.root().child("ChapterContent").text(), library().chapterText(book, c));
            }
            EXPECT_EQ(chapters, static_cast<size_t>(std::min(30, book.chapters - 30 * (n - 1))));
        }
    }
}

// A package of a book in volumes, read by the reader's own package code.
TEST(LibraryTest, TheReaderReadsAPackageAcrossItsChapters) {
    ServiceTestEnv env;
    const sample::Book& book = *library().book("10003");
    const auto file = library().packageFile("10003", 5);
    ASSERT_TRUE(file);
    fnd::Paths::makeFolders(ReadLocalService::downloadsFolder());
    fnd::Paths::atomicWrite(ReadLocalService::downloadsFolder() + "100035.flb", *file);
    data store;
    store.initDataBase_fromFunc("AppDelegate");
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(book.name, book.id, std::string("5"),
                                                                sample::Library::packageLabel(5), book.author,
                                                                std::string(""), std::string("2"));
    const auto toc = ReadLocalService::getDirectoryOfBookidAndBagid("10003", "5");
    ASSERT_TRUE(toc);
    ASSERT_EQ(toc->size(), 4u);
    EXPECT_EQ((*toc)[0]->bookChapter(), library().chapterTitle(book, 121));
    const auto first = ReadLocalService::getFirstChapterOfBookidAndBagid("10003", "5");
    EXPECT_EQ(first->chapterid(), "100030121");
    EXPECT_EQ(first->preChapterid(), "100030120");
    EXPECT_EQ(first->chapterContent(), library().chapterText(book, 121));
    const auto last = ReadLocalService::getLastChapterOfBookidAndBagid("10003", "5");
    EXPECT_EQ(last->chapterid(), "100030124");
    EXPECT_EQ(last->nextChpaterid(), "");
    const auto cover =
        ReadLocalService::getBagOfBookidAndBagidAndCharpt("10003", "5", sample::Library::packageLabel(5));
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->authorId(), book.authorId);
    EXPECT_EQ(cover->bookName(), book.name);
    EXPECT_TRUE(
        ReadLocalService::getImageOfBookidAndBagidAndCharpt("10003", "5", sample::Library::packageLabel(5)));
}

TEST(LibraryTest, ListBooksPrintsOneBookALine) {
    const std::string command = std::string(FOLIA_SAMPLE_SERVER) + " --list-books";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, sample::Library(sample::Library::kDefaultSeed, kNow).listing());
    const size_t eol = out.find('\n');
    EXPECT_EQ(out.substr(0, eol), "10001\t青云山下\t林间客\t96\t4");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(library().books().size()));
}

}  // namespace
}  // namespace folia::test
