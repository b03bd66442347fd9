/*
 * Reads tables of contents, covers and chapters out of small book packages that each test writes
 * into a temporary home. A package starts as an archive "<book><package>.flb" plus a store row.
 * The first read that unpacks it replaces the archive with a folder, from which later reads are
 * served. The table of contents gives the order, file names and titles, while the chapter files
 * give ids, text and links. Reading a chapter by its file name does not unpack, so tests of it ask
 * for the table of contents first. The fixture also checks after each test that the breadcrumb
 * still names the caller.
 */
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "tests/reader/PackageFixture.h"
#include "tests/support/TempHome.h"

namespace folia::test {
namespace {

// The folder ends in its separator, so file names are appended to it directly.
std::string downloads() {
    return ReadLocalService::downloadsFolder();
}

// A book of 70 chapters: package 1 holds 1-30, package 2 holds 31-60, package 3 holds 61-70.
class ReadLocalServiceContentsTest : public ::testing::Test {
protected:
    // The store needs its tables before any package row can be inserted. The breadcrumb gets a
    // known value for the destructor to compare with.
    ReadLocalServiceContentsTest() {
        data().initDataBase_fromFunc("AppDelegate");
        SingletonState::sharedStateInstance().setError_class("Caller");
    }
    ~ReadLocalServiceContentsTest() override {
        // Runs after every test body, so each read used here has to hand back the breadcrumb as it
        // found it, also when it finds nothing.
        EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "Caller");
    }

    // The total of 70 goes into the links: chapter 30 names 31 as its next although that lies in
    // package 2, and chapter 70 names none. Package 3 holds only 10 chapters.
    static void install(int n, const char* state = "2") {
        installPackage("77", n, packageEntries("77", n, n == 3 ? 10 : 30, 70), state);
    }
    // An unpacked package 1 whose files are the given ones.
    static void installWith(const ZipEntries& entries) { installPackage("77", 1, entries); }

    // Members are built before the constructor's body and destroyed after the destructor's, so the
    // temporary home is there for the whole life of the store.
    TempHome home;
    fnd::ManualClockScope clock;
};

TEST_F(ReadLocalServiceContentsTest, TheTableOfContentsUnpacksThePackageOnFirstUse) {
    // This writes the archive 771.flb, book 77 and package 1. The chapter file 771.xml below is
    // built the same way from book 77 and chapter 1, so the two names are alike by chance.
    install(1);
    const auto directory = ReadLocalService::getDirectoryOfBookidAndBagid("77", "1");
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->size(), 30u);
    EXPECT_EQ((*directory)[0]->chapterId(), "771.xml");
    EXPECT_EQ((*directory)[0]->bookChapter(), "第1章");
    EXPECT_EQ((*directory)[29]->chapterId(), "7730.xml");
    // Unpacking removes the archive and leaves the folder in its place.
    EXPECT_FALSE(fnd::Paths::exists(downloads() + "771.flb"));
    EXPECT_TRUE(fnd::Paths::isReadableFolder(downloads() + "77_1_30"));
    // The folder serves every later read.
    EXPECT_EQ(ReadLocalService::getDirectoryOfBookidAndBagid("77", "1")->size(), 30u);
}

TEST_F(ReadLocalServiceContentsTest, TheTableOfContentsIsEmptyOrMissingAsTheFolderAllows) {
    // A package that cannot be found gives a null list, while one whose table names no chapters
    // gives an empty list. Callers have to tell the two apart.
    EXPECT_FALSE(ReadLocalService::getDirectoryOfBookidAndBagid("77", "1"));  // no row, no file
    installWith(
        {{"chapterinfo.xml",
          "<?xml version=\"1.0\"?><ChapterInfo><Other name=\"x\"/><Volume title=\"a\"/></ChapterInfo>"}});
    const auto directory = ReadLocalService::getDirectoryOfBookidAndBagid("77", "1");
    ASSERT_TRUE(directory);
    EXPECT_TRUE(directory->empty());
    // With no entry to start from there is still an item. It carries the package id and leaves the
    // file name and text empty.
    const auto first = ReadLocalService::getFirstChapterOfBookidAndBagid("77", "1");
    EXPECT_EQ(first->chapterfile(), "");
    EXPECT_EQ(first->bagid(), "1");
    EXPECT_EQ(first->chapterContent(), "");
}

TEST_F(ReadLocalServiceContentsTest, PackageFilesMustBeUtf8BeginningWithTheXmlDeclaration) {
    const std::string body =
        "<Chapter><ChapterId>c1</ChapterId><ChapterContent>正文</ChapterContent></Chapter>";
    // The third case shows that U+2028 and U+0085 count as line breaks beside the usual ones and
    // are allowed around the document. A space is not, and the byte 0xff can occur nowhere in
    // UTF-8.
    const struct {
        const char* name;
        std::string file;
        bool read;
    } cases[] = {
        {"plain", "<?xml version=\"1.0\"?>" + body, true},
        {"any case", "<?XML version=\"1.0\"?>" + body, true},
        {"line breaks around it", "\r\n\n\xe2\x80\xa8<?xml version=\"1.0\"?>" + body + "\n\xc2\x85", true},
        {"a leading space", " <?xml version=\"1.0\"?>" + body, false},
        {"no declaration", body, false},
        {"not UTF-8",
         "<?xml version=\"1.0\"?><Chapter><ChapterId>c1</ChapterId><ChapterContent>\xff"
         "</ChapterContent></Chapter>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder left by the case before would serve the read, and the new archive would never
        // be unpacked.
        fnd::Paths::removeTree(downloads() + "77_1_30");
        data().deleteFromBookBagOfBookidBagid(std::string("77"), std::string("1"));
        installWith({{"chapterinfo.xml", tocXml({{"第1章", "c1.xml"}})}, {"c1.xml", c.file}});
        const auto item = ReadLocalService::getFirstChapterOfBookidAndBagid("77", "1");
        // The file name comes from the table of contents, so it is filled in even when the chapter
        // file itself is refused.
        EXPECT_EQ(item->chapterfile(), "c1.xml");
        EXPECT_EQ(item->chapterid(), c.read ? "c1" : "");
        EXPECT_EQ(item->chapterContent(), c.read ? "正文" : "");
    }
}

TEST_F(ReadLocalServiceContentsTest, CoverRecordAndPicture) {
    install(1);
    // The label has to match the one in the store row: "第1-30章" finds the cover, the bare "1-30"
    // below finds nothing.
    const auto bag = ReadLocalService::getBagOfBookidAndBagidAndCharpt("77", "1", packageLabel(1));
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->bookId(), "77");
    EXPECT_EQ(bag->bookName(), "唐诗");
    EXPECT_EQ(bag->authorName(), "李白");
    EXPECT_EQ(bag->authorId(), "9001");
    EXPECT_EQ(bag->groom(), "8");
    EXPECT_EQ(bag->NickName(), "青莲");
    EXPECT_EQ(bag->description(), "唐诗选");
    const auto image = ReadLocalService::getImageOfBookidAndBagidAndCharpt("77", "1", packageLabel(1));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 4);
    EXPECT_EQ(image->size().height, 6);
    EXPECT_FALSE(ReadLocalService::getBagOfBookidAndBagidAndCharpt("77", "1", "1-30"));
    // Package 2 was never installed, so a well-formed label alone does not help.
    EXPECT_FALSE(ReadLocalService::getBagOfBookidAndBagidAndCharpt("77", "2", packageLabel(2)));
}

TEST_F(ReadLocalServiceContentsTest, ACoverWithoutPictureOrFieldsGivesWhatIsThere) {
    // The archive has neither a picture nor most of the fields. A missing field reads as an empty
    // string, a missing picture as a null image.
    installWith(
        {{"bookcover.xml", "<?xml version=\"1.0\"?><BookCover><BookName>唐诗</BookName></BookCover>"}});
    const auto bag = ReadLocalService::getBagOfBookidAndBagidAndCharpt("77", "1", packageLabel(1));
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->bookName(), "唐诗");
    EXPECT_EQ(bag->authorId(), "");
    EXPECT_FALSE(ReadLocalService::getImageOfBookidAndBagidAndCharpt("77", "1", packageLabel(1)));
}

TEST_F(ReadLocalServiceContentsTest, AChapterByFileNameTakesTheTitleOfTheLastMatchingEntry) {
    // The file a.xml is listed twice, at positions 0 and 2, to show which entry each kind of read
    // picks.
    installWith({{"chapterinfo.xml", tocXml({{"甲", "a.xml"}, {"乙", "b.xml"}, {"丙", "a.xml"}})},
                 {"a.xml", chapterXml("c1", "正文一", "", "c2")},
                 {"b.xml", chapterXml("c2", "正文二", "c1", "")}});
    // Needed to unpack the package, since the read by file name would not do it.
    ASSERT_TRUE(ReadLocalService::getDirectoryOfBookidAndBagid("77", "1"));
    const auto item = ReadLocalService::getChapterOfBookidAndBagidAndChapterfile("77", "1", "a.xml");
    // Neither the table of contents nor the chapter file holds the book's name, and this archive
    // has no cover, so it comes from the store row.
    EXPECT_EQ(item->bookName(), "唐诗");
    EXPECT_EQ(item->chapterid(), "c1");
    EXPECT_EQ(item->chapterName(), "丙");
    EXPECT_EQ(item->chapterContent(), "正文一");
    EXPECT_EQ(item->preChapterid(), "");
    EXPECT_EQ(item->nextChpaterid(), "c2");
    EXPECT_EQ(item->bagid(), "1");
    EXPECT_EQ(item->chapterfile(), "a.xml");

    // Previous and next reads start from the first entry of a file name.
    const auto next = ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "a.xml");
    EXPECT_EQ(next->chapterName(), "乙");
    EXPECT_EQ(next->chapterid(), "c2");
}

TEST_F(ReadLocalServiceContentsTest, AChapterReadByFileNameNeverUnpacks) {
    install(1);
    // The item only echoes the package id it was asked for, and the archive is still in place
    // afterwards.
    const auto item = ReadLocalService::getChapterOfBookidAndBagidAndChapterfile("77", "1", "771.xml");
    EXPECT_EQ(item->chapterid(), "");
    EXPECT_EQ(item->bagid(), "1");
    EXPECT_TRUE(fnd::Paths::exists(downloads() + "771.flb"));
}

TEST_F(ReadLocalServiceContentsTest, ChapterReadsThatFindNothingStillGiveAnItem) {
    install(1);
    ASSERT_TRUE(ReadLocalService::getDirectoryOfBookidAndBagid("77", "1"));
    // The item repeats the package and file it was asked for, except that without a book or
    // package id both stay empty. The climbing and the absolute name both lead to a file that
    // exists, so their empty results show that the name itself is refused.
    const struct {
        const char* name;
        std::string bookid, bagid, file;
        std::string itemBagid, itemFile;
    } cases[] = {
        {"no such file", "77", "1", "missing.xml", "1", "missing.xml"},
        {"a name that climbs out", "77", "1", "../77_1_30/771.xml", "1", "../77_1_30/771.xml"},
        {"an absolute name", "77", "1", downloads() + "77_1_30/771.xml", "1",
         downloads() + "77_1_30/771.xml"},
        {"no book id", "", "1", "771.xml", "", ""},
        {"no package", "77", "", "771.xml", "", ""},
        {"no store row", "77", "9", "771.xml", "9", "771.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item =
            ReadLocalService::getChapterOfBookidAndBagidAndChapterfile(c.bookid, c.bagid, c.file);
        EXPECT_EQ(item->chapterid(), "");
        EXPECT_EQ(item->chapterContent(), "");
        EXPECT_EQ(item->bagid(), c.itemBagid);
        EXPECT_EQ(item->chapterfile(), c.itemFile);
        // The state does not report a failed read by file name. A caller has to look at the
        // chapter id or the text.
        EXPECT_EQ(item->state(), ChapterItem::kFound);
    }
}

TEST_F(ReadLocalServiceContentsTest, APackageRowWithoutLabelOrBookNameReadsNoChapter) {
    install(1);
    ASSERT_TRUE(ReadLocalService::getDirectoryOfBookidAndBagid("77", "1"));
    data().deleteFromBookBagOfBookidBagid(std::string("77"), std::string("1"));
    install(1);
    ASSERT_TRUE(ReadLocalService::getDirectoryOfBookidAndBagid("77", "1"));
    // The folder is unpacked and holds 771.xml, so the empty result comes from the store row and
    // not from a missing file.
    data().insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string(""), std::string("77"), std::string("1"), packageLabel(1), std::string(), std::string(),
        std::string("2"));
    EXPECT_EQ(ReadLocalService::getChapterOfBookidAndBagidAndChapterfile("77", "1", "771.xml")->chapterid(),
              "");
}

TEST_F(ReadLocalServiceContentsTest, FirstAndLastChapters) {
    install(1);
    const auto first = ReadLocalService::getFirstChapterOfBookidAndBagid("77", "1");
    EXPECT_EQ(first->chapterfile(), "771.xml");
    EXPECT_EQ(first->chapterName(), "第1章");
    EXPECT_EQ(first->chapterid(), "771");
    EXPECT_EQ(first->chapterContent(), "第1章的正文");
    EXPECT_EQ(first->preChapterid(), "");
    EXPECT_EQ(first->nextChpaterid(), "772");
    EXPECT_EQ(first->bookName(), "唐诗");
    const auto last = ReadLocalService::getLastChapterOfBookidAndBagid("77", "1");
    EXPECT_EQ(last->chapterfile(), "7730.xml");
    // The link is passed on as the chapter file has it, although package 2 is not installed.
    EXPECT_EQ(last->nextChpaterid(), "7731");
    // An empty package id still gives an item, so the result can be used without a null check.
    EXPECT_EQ(ReadLocalService::getFirstChapterOfBookidAndBagid("77", "")->bagid(), "");
}

TEST_F(ReadLocalServiceContentsTest, NeighboursWithinAPackage) {
    install(1);
    // The file 775.xml is chapter 5, so its neighbours are chapters 6 and 4, both inside the
    // package.
    const auto next = ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "775.xml");
    EXPECT_EQ(next->chapterfile(), "776.xml");
    EXPECT_EQ(next->chapterName(), "第6章");
    EXPECT_EQ(next->chapterid(), "776");
    EXPECT_EQ(next->chapterContent(), "第6章的正文");
    EXPECT_EQ(next->bagid(), "1");
    EXPECT_EQ(next->state(), ChapterItem::kFound);
    const auto pre = ReadLocalService::getPreChapterOfBookidAndBagidAndChapterfile("77", "1", "775.xml");
    EXPECT_EQ(pre->chapterid(), "774");
    EXPECT_EQ(pre->nextChpaterid(), "775");

    // A name that is not in the table has no position to move from. Unlike a read by file name,
    // the item does not repeat the name, and its state is still kFound.
    const auto unknown = ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "x.xml");
    EXPECT_EQ(unknown->bagid(), "1");
    EXPECT_EQ(unknown->chapterfile(), "");
    EXPECT_EQ(unknown->state(), ChapterItem::kFound);
}

TEST_F(ReadLocalServiceContentsTest, ANeighbourFileThatYieldsNothingKeepsOnlyItsNameAndTitle) {
    // The space before the declaration of b.xml makes the file unreadable, while its entry in the
    // table of contents stays good.
    installWith({{"chapterinfo.xml", tocXml({{"甲", "a.xml"}, {"乙", "b.xml"}})},
                 {"a.xml", chapterXml("c1", "正文一", "", "c2")},
                 {"b.xml", " <?xml version=\"1.0\"?><Chapter><ChapterId>c2</ChapterId></Chapter>"}});
    const auto next = ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "a.xml");
    EXPECT_EQ(next->chapterfile(), "b.xml");
    EXPECT_EQ(next->chapterName(), "乙");
    EXPECT_EQ(next->chapterid(), "");
    EXPECT_EQ(next->state(), ChapterItem::kFound);
}

TEST_F(ReadLocalServiceContentsTest, CrossingIntoTheNeighbouringPackage) {
    install(1);
    install(2);
    // Chapter 30 is the last entry of package 1, so the read goes on with the first entry of
    // package 2. The item then carries package id 2, which the next read has to start from.
    const auto next = ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "7730.xml");
    EXPECT_EQ(next->state(), ChapterItem::kFound);
    EXPECT_EQ(next->bagid(), "2");
    EXPECT_EQ(next->chapterfile(), "7731.xml");
    EXPECT_EQ(next->chapterName(), "第31章");
    EXPECT_EQ(next->chapterid(), "7731");
    EXPECT_EQ(next->chapterContent(), "第31章的正文");
    EXPECT_EQ(next->preChapterid(), "7730");
    EXPECT_EQ(next->bookName(), "唐诗");
    // Crossing unpacks the neighbour by itself: no table of contents of package 2 was asked for
    // before.
    EXPECT_FALSE(fnd::Paths::exists(downloads() + "772.flb"));

    // The way back goes from the first entry of package 2 to the last entry of package 1.
    const auto pre = ReadLocalService::getPreChapterOfBookidAndBagidAndChapterfile("77", "2", "7731.xml");
    EXPECT_EQ(pre->state(), ChapterItem::kFound);
    EXPECT_EQ(pre->bagid(), "1");
    EXPECT_EQ(pre->chapterid(), "7730");
    EXPECT_EQ(pre->chapterName(), "第30章");
}

TEST_F(ReadLocalServiceContentsTest, CrossingTellsWhetherTheNeighbourIsThereAndUsable) {
    install(1);
    // No package comes before the first, and at this point package 2 has no row either, so both
    // directions report kNoNeighbour. The item keeps the package id it started from.
    const auto before = ReadLocalService::getPreChapterOfBookidAndBagidAndChapterfile("77", "1", "771.xml");
    EXPECT_EQ(before->state(), ChapterItem::kNoNeighbour);
    EXPECT_EQ(before->bagid(), "1");
    EXPECT_EQ(before->chapterid(), "");
    EXPECT_EQ(ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "7730.xml")->state(),
              ChapterItem::kNoNeighbour);

    for (const char* state : {"0", "1", "3"}) {
        SCOPED_TRACE(state);
        // Takes away the row of the round before, so that the state under test is the one found.
        // In the first round there is nothing to delete.
        data().deleteFromBookBagOfBookidBagid(std::string("77"), std::string("2"));
        install(2, state);
        const auto next =
            ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "7730.xml");
        // A row exists but its state is not "2", which is told apart from having no row at all.
        // The reader stays in package 1.
        EXPECT_EQ(next->state(), ChapterItem::kNeighbourNotUsable);
        EXPECT_EQ(next->bagid(), "1");
        EXPECT_EQ(next->chapterid(), "");
    }

    // Downloaded by its row, but its file and folder are gone.
    data().deleteFromBookBagOfBookidBagid(std::string("77"), std::string("2"));
    data().insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string("唐诗"), std::string("77"), std::string("2"), packageLabel(2), std::string(),
        std::string(), std::string("2"));
    EXPECT_EQ(ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "7730.xml")->state(),
              ChapterItem::kNeighbourNotUsable);

    // Downloaded, but its first chapter has no text.
    data().deleteFromBookBagOfBookidBagid(std::string("77"), std::string("2"));
    ZipEntries broken = packageEntries("77", 2, 30, 70);
    // The chapter files come first in the entries, so position 0 is chapter 31, the one a crossing
    // lands on. Its id and links stay right and only the text is empty, which is enough to make
    // the package unusable as a neighbour.
    broken[0].second = chapterXml("7731", "", "7730", "7732");
    installPackage("77", 2, broken);
    EXPECT_EQ(ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile("77", "1", "7730.xml")->state(),
              ChapterItem::kNeighbourNotUsable);
}

}  // namespace
}  // namespace folia::test
