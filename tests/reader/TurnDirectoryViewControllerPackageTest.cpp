// The table of contents of a downloaded package, opened from the reading screen showing one of its
// chapters (reached from a row of the shelf's history): the package's chapters, read from the device,
// and a pick showing that chapter in the reader.
#include <gtest/gtest.h>

#include "tests/reader/PackageFixture.h"
#include "tests/reader/TurnDirectoryTestFixture.h"

namespace folia::test {
namespace {

using DirType = TurnDirectoryViewController::DirType;

class TurnDirectoryViewControllerPackageTest : public ContentsTest {
protected:
    // Unpacked, as the shelf's package panel leaves a package once it was read.
    static bool unpack() {
        return ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("55", "1", packageLabel(1));
    }

    // The reader on the chapter file of package 1 of book 55, then its contents.
    void openLocal(const std::string& file, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(openPackageFromHistoryOf("55", "1", file, name));
        reader_ = reader();
        ASSERT_TRUE(reader_);
        ASSERT_TRUE(reader_->chapterItemLocal());
        ASSERT_EQ(reader_->chapterItemLocal()->chapterfile(), file);
        ASSERT_NO_FATAL_FAILURE(openContentsOverReader());
    }
};

TEST_F(TurnDirectoryViewControllerPackageTest, ListsThePackagesChaptersAndAPickReloadsByFileName) {
    installPackage("55", 1, packageEntries("55", 1, 3, 3));
    ASSERT_TRUE(unpack());
    ASSERT_NO_FATAL_FAILURE(openLocal("552.xml", "第2章"));
    EXPECT_EQ(screen_->dirType(), DirType::Package);
    EXPECT_EQ(server_.requestCount(), 0u);
    ASSERT_TRUE(label("第1章") && label("第2章") && label("第3章"));
    EXPECT_EQ(label("第2章")->textColor(), gfx::Color::rgb255(128, 107, 85));
    EXPECT_EQ(label("第3章")->textColor(), gfx::Color::rgb255(31, 30, 30));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));

    ASSERT_TRUE(driver().tapText("第3章"));
    ASSERT_TRUE(popped());
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(reader_->chapterItemLocal()->chapterfile(), "553.xml");
    EXPECT_EQ(reader_->chapterItemLocal()->chapterContent(), "第3章的正文");
    EXPECT_EQ(readerShows(), "第3章");
}

// A package whose chapter list cannot be read (its reader still shows the chapter it opened on).
TEST_F(TurnDirectoryViewControllerPackageTest, UnreadablePackageSaysSoAndLeaves) {
    ZipEntries entries = packageEntries("55", 1, 3, 3);
    for (auto& [name, bytes] : entries)
        if (name == "chapterinfo.xml") bytes = "<?xml version=\"1.0\"?><x";
    installPackage("55", 1, entries);
    ASSERT_TRUE(unpack());
    ASSERT_NO_FATAL_FAILURE(openPackageFromHistoryOf("55", "1", "552.xml", "第2章"));
    reader_ = reader();
    ASSERT_TRUE(reader_->chapterItemLocal());
    // The contents come and go at once: they are not there to be looked at.
    openContents();
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "书包目录解析失败");
    EXPECT_TRUE(popped());
    EXPECT_EQ(reader_->chapterItemLocal()->chapterfile(), "552.xml");
    EXPECT_EQ(reader_->chapterItemLocal()->chapterContent(), "第2章的正文");
}

}  // namespace
}  // namespace folia::test
