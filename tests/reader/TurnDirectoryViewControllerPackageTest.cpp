#include <gtest/gtest.h>

#include "tests/reader/PackageFixture.h"
#include "tests/reader/TurnDirectoryTestFixture.h"

namespace folia::test {
namespace {

using DirType = TurnDirectoryViewController::DirType;

class TurnDirectoryViewControllerPackageTest : public ContentsTest {
protected:
    void openLocal(const std::string& book, const std::string& bag, const std::string& chapter) {
        screen_ = ui::make<TurnDirectoryViewController>();
        screen_->setLocalBookidAndBagidAndChapUrl(book, bag, chapter);
        nav_->pushViewControllerAnimated(screen_, false);
    }
};

TEST_F(TurnDirectoryViewControllerPackageTest, ListsThePackagesChaptersAndAPickReloadsByFileName) {
    data().initDataBase_fromFunc("ContentsPackageTest");
    installPackage("55", 1, packageEntries("55", 1, 3, 3));
    openLocal("55", "1", "552.xml");
    EXPECT_EQ(screen_->dirType(), DirType::Package);
    EXPECT_EQ(server_.requestCount(), 0u);
    ASSERT_TRUE(label("第1章") && label("第2章") && label("第3章"));
    EXPECT_EQ(label("第2章")->textColor(), gfx::Color::rgb255(128, 107, 85));
    EXPECT_EQ(label("第3章")->textColor(), gfx::Color::rgb255(31, 30, 30));
    EXPECT_EQ(tagged(TurnDirectoryViewController::kPagingBarTag)->frame(), gfx::Rect(0, 460, 320, 44));

    ASSERT_TRUE(driver().tapText("第3章"));
    EXPECT_EQ(reader_->calls, (std::vector<std::string>{"reLoad 553.xml"}));
    EXPECT_TRUE(popped());
}

TEST_F(TurnDirectoryViewControllerPackageTest, UnreadablePackageSaysSoAndLeaves) {
    openLocal("55", "9", "x.xml");
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "书包目录解析失败");
    EXPECT_TRUE(popped());
    EXPECT_TRUE(reader_->calls.empty());
}

}  // namespace
}  // namespace folia::test
