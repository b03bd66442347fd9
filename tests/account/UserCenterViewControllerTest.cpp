// The user-centre tab: its menu, the rows' hand-offs, and the cache size and clearing.
#include <filesystem>
#include <fstream>

#include "account/UserCenterViewController.h"
#include "foundation/Paths.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "tests/account/AccountOnScreen.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace {

using namespace accounttest;
namespace fs = std::filesystem;

// Creates the parent folders first, since an ofstream doesn't make them. The stream is a
// temporary, so the file is closed and its n bytes written when the statement ends, before
// anything measures it.
void writeBytes(const fs::path& file, size_t n) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(n, 'x');
}

class UserCenterViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        server_.setReply("/reader/bc_user_collection.php", FixtureReply{200, "<root/>"});
        start();
        // The centre is the root of its navigation stack, and the tests keep this pointer to
        // compare with the screen on top after each return.
        centre = std::dynamic_pointer_cast<UserCenterViewController>(nav->viewControllers().front());
        ASSERT_TRUE(centre);
    }
    // The size label once the measuring worker has reported.
    std::string measured() {
        // Waits for the label to stop reading "计算中". If it already shows an older size, that size
        // is returned at once, so a caller expecting a new one must make sure a measurement is
        // showing first.
        driver().waitFor([&] { return centre->datatitle()->text() != "计算中"; });
        return centre->datatitle()->text();
    }
    std::shared_ptr<UserCenterViewController> centre;
    fs::path images = fnd::Paths::caches() / "ImageCache";
    fs::path replies = fnd::Paths::caches() / "ResponseCache";
};

TEST_F(UserCenterViewControllerTest, TheTabShowsItsGroupedMenuOfEightRows) {
    EXPECT_EQ(centre->title(), "更多");
    EXPECT_EQ(centre->iconImageName(), "icon4.png");
    for (const char* caption :
         {"我的帐号", "我的收藏", "我的书单", "为我打分", "意见反馈", "清空缓存", "关于", "登录其它帐号"})
        EXPECT_TRUE(driver().findByText(caption)) << caption;
    auto table = centre->mainTable();
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(table->numberOfSections(), 3);
    // Section numbers start at 0, so this is the middle group. It holds four of the eight rows.
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}).height(), 45);
    EXPECT_EQ(table->frame(), gfx::Rect(0, 0, 320, 417));
    ASSERT_TRUE(table->tableFooterView());
    EXPECT_EQ(table->tableFooterView()->frame().height(), 50);
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "UserCenterViewController");
}

// Sizes are divided by 1,000,000 and shown with two decimals, so 1234567 reads 1.23. Below 100000
// the text is a plain 0: 99999 would otherwise round to 0.10. The last row is beyond a signed
// 32-bit integer, which a double holds without trouble.
TEST_F(UserCenterViewControllerTest, CacheSizesAreShownInMillionsOfBytes) {
    const struct {
        double bytes;
        const char* text;
    } table[] = {{0, "缓存 : 0 M"},          {99999, "缓存 : 0 M"},      {100000, "缓存 : 0.10 M"},
                 {1234567, "缓存 : 1.23 M"}, {1000000, "缓存 : 1.00 M"}, {25e8, "缓存 : 2500.00 M"}};
    for (const auto& c : table) EXPECT_EQ(UserCenterViewController::sizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(UserCenterViewControllerTest, EveryAppearanceMeasuresBothCachesFoldersIncluded) {
    EXPECT_EQ(measured(), "缓存 : 0 M") << "nothing cached yet";
    writeBytes(images / "a" / "b.img", 600000);
    writeBytes(replies / "k" / "r", 634567);
    const double expected = fnd::Paths::enumeratedSize(images) + fnd::Paths::enumeratedSize(replies);
    // The files alone make 600000 + 634567 = 1234567 bytes, so a larger total means that the
    // folders "a" and "k" add sizes of their own.
    EXPECT_GT(expected, 1234567.0) << "the two sub-folders count too";
    tapText("关于");
    // Set by hand so that measured() waits for the new result. Otherwise it could return the "0 M"
    // left from the first measurement.
    centre->datatitle()->setText("计算中");
    ASSERT_TRUE(driver().tap(driver().findByAccessibilityLabel("back")));
    advance(0.6);
    ASSERT_EQ(nav->topViewController(), centre);
    EXPECT_EQ(measured(), UserCenterViewController::sizeText(expected));
    EXPECT_EQ(centre->data(), expected);
}

TEST_F(UserCenterViewControllerTest, ClearingEmptiesBothFoldersKeepsThemAndShowsZeroAtOnce) {
    // Lets the measurement begun on opening finish, so that the one started below is the only one
    // under way.
    measured();
    writeBytes(images / "x.img", 300000);
    writeBytes(replies / "k" / "r", 300000);
    // A measurement under way when the clearing starts never replaces the "0 M" shown after it.
    centre->updateData();
    // The 0 leaves the clock where it is, so the label is read straight after the tap. It must
    // show zero without waiting for the files to be deleted.
    tapText("清空缓存", 0);
    EXPECT_EQ(centre->datatitle()->text(), "缓存 : 0 M");
    EXPECT_EQ(centre->data(), 0);
    EXPECT_TRUE(driver().findByText("缓存已清空"));
    // The files go later than the label changes, so their removal has to be waited for.
    ASSERT_TRUE(driver().waitFor([&] { return fs::is_empty(images) && fs::is_empty(replies); }));
    // The condition never holds, so this just lets the host run for 0.2 seconds, giving the
    // earlier measurement time to report and wrongly replace the zero.
    driver().waitFor([] { return false; }, 0.2);
    EXPECT_EQ(centre->datatitle()->text(), "缓存 : 0 M");
    EXPECT_TRUE(fs::is_directory(images));
    EXPECT_TRUE(fs::is_directory(replies));
    EXPECT_FALSE(centre->mainTable()->indexPathForSelectedRow()) << "the row is deselected";
    advance(1.1);
    EXPECT_FALSE(driver().findByText("缓存已清空"));
}

TEST_F(UserCenterViewControllerTest, RowsOpenTheirScreensAndTheTabBarComesBackOnReturn) {
    // The login row comes last because reaching it scrolls the menu, and the rows before it are
    // tapped where they first stand.
    const struct {
        const char* row;
        const char* screen;
    } rows[] = {{"我的收藏", "HistoryBooksViewController"}, {"我的书单", "MyBookListViewController"},
                {"意见反馈", "SuggestViewController"},      {"关于", "AboutViewController"},
                {"我的帐号", "MyZoneViewController"},       {"登录其它帐号", "LoginViewController"}};
    for (const auto& r : rows) {
        // The last row sits below the fold of the 480-point screen: the reader drags the menu up.
        if (std::string(r.row) == "登录其它帐号") {
            driver().drag({160, 350}, {160, 150}, 0.5);
            advance(1.5);
        }
        tapText(r.row, 1.0);
        EXPECT_EQ(topClass(), r.screen) << r.row;
        // The book-list page hides the tab bar by its own rule (its own tests check it).
        if (std::string(r.screen) != "MyBookListViewController") {
            EXPECT_FALSE(driver().isOnScreen(*shell->tabBar())) << r.row;
        }
        // Clears any alert the opened screen has raised before the next row is tapped.
        ui::AlertView::dismissAll();
        nav->popToRootViewControllerAnimated(false);
        advance(0.6);
        EXPECT_TRUE(driver().isOnScreen(*shell->tabBar())) << r.row;
    }
    // number() goes up with each appearance of the centre, and every return in the loop is one.
    EXPECT_GT(centre->number(), 1);
}

TEST_F(UserCenterViewControllerTest, RatingOpensTheConfiguredStorePage) {
    ui::Application::shared().setOpensURLs(true);
    tapText("为我打分");
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), OperatorConfig::current().appStoreUrl);
    // The store page is handed to the application to open, and no screen is pushed.
    EXPECT_EQ(nav->topViewController(), centre);
}

TEST_F(UserCenterViewControllerTest, ReturningToTheTabKeepsTheMenuAndMeasuresAgain) {
    // Kept to compare by pointer later: the same cell object after the return shows that the table
    // was not rebuilt.
    auto cell = centre->mainTable()->cellForRowAtIndexPath({0, 0});
    measured();
    const int appearances = centre->number();
    ASSERT_TRUE(driver().tap(shell->tabBar()->tabs()[0]));
    advance(1);
    // Written while another tab is showing, so only a fresh measurement can find it. At 150000
    // bytes it is above the 100000 below which the label reads "0 M".
    writeBytes(images / "new.img", 150000);
    ASSERT_TRUE(driver().tap(shell->tabBar()->tabs()[3]));
    advance(1);
    EXPECT_EQ(nav->topViewController(), centre);
    EXPECT_EQ(centre->number(), appearances + 1);
    EXPECT_EQ(centre->mainTable()->cellForRowAtIndexPath({0, 0}), cell);
    const std::string expected = UserCenterViewController::sizeText(fnd::Paths::enumeratedSize(images) +
                                                                    fnd::Paths::enumeratedSize(replies));
    EXPECT_NE(expected, "缓存 : 0 M");
    // Waits for the expected text itself, because the label may still hold the old size, which
    // measured() would accept.
    EXPECT_TRUE(driver().waitFor([&] { return centre->datatitle()->text() == expected; }))
        << centre->datatitle()->text();
}

}  // namespace
