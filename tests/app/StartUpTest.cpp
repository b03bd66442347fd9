/*
 * Launches the application over prepared settings and leftover files, and checks what comes on
 * screen and what is left on disk. A start shows the splash, which begins to grow and fade after
 * about a second; some two seconds later either the guide or the tab shell follows, as a stored
 * flag decides. Without a stored user id a join request goes out first. Settings and files
 * therefore have to be in place before launch(), and cases that expect a request wait for the
 * server to see it before they step the clock.
 */
#include <unistd.h>

#include <fstream>
#include <span>

#include "app/AppDelegate.h"
#include "foundation/Paths.h"
#include "frame/BCTabBarController.h"
#include "gfx/Surface.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "tests/app/AppTestBase.h"
#include "tests/support/Spin.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace {

class AppDelegateStartUpTest : public AppTestBase {
protected:
    std::shared_ptr<AppDelegate> app() { return AppDelegate::currentAppdelegate(); }
    // This is the alpha the splash is heading for, not the one on display, so it drops when the
    // fade starts. True means that the fade has begun, not that it is half done.
    bool splashFading() { return app()->defaultImage()->alpha() < 0.5; }
};

TEST_F(AppDelegateStartUpTest, FirstLaunchWithoutAccountShowsSplashGuideThenMainScreen) {
    launch();
    ASSERT_TRUE(app());
    EXPECT_EQ(app()->defaultImage()->alpha(), 1.0);
    EXPECT_EQ(app()->defaultImage()->frame(), gfx::Rect(0, 0, 320, 480));
    // The join goes to a server that does not know it: a failure, which continues like an answer.
    auto joinSent = [&] {
        for (const auto& r : server_.requests())
            if (r.path.find("app_member_login_server.php") != std::string::npos) return true;
        return false;
    };
    // The request does not keep to the test's clock, so the case waits until the server has seen
    // it. The advance(0) after it gives the application a turn without using up any of the 0.9 s
    // measured next.
    ASSERT_TRUE(folia::test::spinUntil(joinSent));
    driver().advance(0);
    advance(0.9);
    EXPECT_FALSE(splashFading());
    // Together with the check at 0.9 s this pins the start of the fade between 0.9 and 1.1 s.
    advance(0.2);
    EXPECT_TRUE(splashFading());
    // The splash grows by 100 by 140 points. The offsets are half of that, -50 and -70, so it
    // stays centred on (160, 240).
    EXPECT_EQ(app()->defaultImage()->frame(), gfx::Rect(-50, -70, 420, 620));
    EXPECT_FALSE(driver().findByClassName("YKCoverFlow"));
    advance(2.0);
    auto guide = app()->cfBanner();
    ASSERT_TRUE(guide);
    EXPECT_TRUE(driver().isOnScreen(*guide));
    // The flag is already stored while the guide is still up, so a user who quits in the middle of
    // it is not shown it again.
    EXPECT_EQ(defaults().stringForKey("six_lead"), "NO");
    EXPECT_EQ(guide->carousel()->numberOfItems(), 5);
    // No timer turns the pages, so the drags below are the only thing that moves them.
    EXPECT_FALSE(guide->timer());

    // The fifth page's tap opens the main screen.
    for (int i = 0; i < 4; ++i) {
        // Each drag goes 280 points to the left and turns one page: four of them lead from index 0
        // to 4, the last of the five. The half second lets the page settle.
        driver().drag({300, 240}, {20, 240}, 0.5);
        advance(0.5);
    }
    EXPECT_FALSE(app()->tabbarController());
    EXPECT_EQ(guide->carousel()->currentItemIndex(), 4);
    driver().tap({160, 240});
    // Read without an advance() in between: the tap itself creates the shell and takes the guide
    // away.
    auto shell = app()->tabbarController();
    ASSERT_TRUE(shell);
    EXPECT_FALSE(guide->superview());
    EXPECT_EQ(shell->selectedIndex(), 0u);
    EXPECT_EQ(SingletonState::sharedStateInstance().rootTabBarController(), shell);
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
    // The home page is on screen: its navigation bar holds the comment-wall and search buttons.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[0]);
    ASSERT_TRUE(nav);
    auto right = nav->topViewController()->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right && right->customView());
    EXPECT_TRUE(driver().isOnScreen(*right->customView()));
}

TEST_F(AppDelegateStartUpTest, StoredAccountWithoutGuideGoesStraightToMainScreen) {
    defaults().setString("userid", "1234");
    defaults().setString("six_lead", "NO");
    launch();
    // No wait for the server here: with a stored id there is no join, so the splash is timed
    // straight from the launch.
    advance(0.9);
    EXPECT_FALSE(splashFading());
    advance(0.2);
    EXPECT_TRUE(splashFading());
    advance(2.0);
    EXPECT_FALSE(app()->cfBanner());
    ASSERT_TRUE(app()->tabbarController());
    EXPECT_EQ(app()->tabbarController()->viewControllers().size(), 4u);
    // The start may send other requests; only the join must not be among them.
    for (const auto& r : server_.requests())
        EXPECT_EQ(r.path.find("app_member_login_server.php"), std::string::npos);
}

TEST_F(AppDelegateStartUpTest, ForegroundJoinDoesNotRepeatTheStartUp) {
    // No user id is stored, so this start sends a join, and coming to the foreground later sends
    // another request.
    defaults().setString("six_lead", "NO");
    launch();
    ASSERT_TRUE(folia::test::spinUntil([&] { return server_.requestCount() >= 1; }));
    driver().advance(0);
    advance(3.5);
    auto shell = app()->tabbarController();
    ASSERT_TRUE(shell);
    // Counted just before the round trip, so the wait below ends only on a request that came after
    // it.
    size_t before = server_.requestCount();
    ui::Application::shared().enterBackground();
    ui::Application::shared().enterForeground();
    ASSERT_TRUE(folia::test::spinUntil([&] { return server_.requestCount() > before; }));
    driver().advance(0);
    // Longer than the roughly three seconds of a full start-up, so a repeated one would have
    // replaced the shell by now. The check compares the shell object itself.
    advance(4);
    EXPECT_EQ(app()->tabbarController(), shell);
    EXPECT_FALSE(app()->cfBanner());
}

// An empty optional means that the setting is not stored before the launch. The other four are the
// values expected after it.
struct ReaderDefaultsCase {
    std::optional<std::string> fontLevel, lightValue;
    std::string level, size, height, light;
};

class AppDelegateReaderDefaultsTest : public AppDelegateStartUpTest,
                                      public ::testing::WithParamInterface<ReaderDefaultsCase> {};

TEST_P(AppDelegateReaderDefaultsTest, LaunchSetsReaderDefaults) {
    const auto& c = GetParam();
    defaults().setString("userid", "1");
    if (c.fontLevel) defaults().setString("FontLevel", *c.fontLevel);
    if (c.lightValue) defaults().setString("LightValue", *c.lightValue);
    launch();
    EXPECT_EQ(defaults().stringForKey("FontLevel"), c.level);
    EXPECT_EQ(defaults().stringForKey("FontSize"), c.size);
    EXPECT_EQ(defaults().stringForKey("LineHeight"), c.height);
    EXPECT_EQ(defaults().stringForKey("LightValue"), c.light);
    // These three do not depend on the row: every launch leaves them with the same values.
    EXPECT_EQ(defaults().stringForKey("zuoZheId"), "");
    EXPECT_EQ(defaults().stringForKey("isupdate"), "old");
    EXPECT_EQ(defaults().stringForKey("db_version"), "1");
}

// Levels 1 to 4 are kept and give sizes 16, 18, 20 and 22 with line heights 24, 28, 33 and 36. A
// stored level of 7 lies outside them and ends up as 2, the same as no level at all. A light value
// of "0" is a real choice and stays, while a missing one becomes 600.
INSTANTIATE_TEST_SUITE_P(Table, AppDelegateReaderDefaultsTest,
                         ::testing::Values(ReaderDefaultsCase{"7", "", "2", "18", "28", "600"},
                                           ReaderDefaultsCase{"3", "0", "3", "20", "33", "0"},
                                           ReaderDefaultsCase{"1", std::nullopt, "1", "16", "24", "600"},
                                           ReaderDefaultsCase{"4", "250", "4", "22", "36", "250"},
                                           ReaderDefaultsCase{std::nullopt, std::nullopt, "2", "18", "28",
                                                              "600"}));

// A launch finds nothing downloading: what an earlier run left queued or downloading is failed, so the
// shelf offers it again, and its temporary download file is gone; a downloaded package stays.
TEST_F(AppDelegateStartUpTest, ALaunchPutsRightWhatAnEarlierRunLeftMidDownload) {
    {
        // The block ends this store's life before launch(), and the results are read through a new
        // one.
        data store;
        store.initDataBase_fromFunc("StartUpTest");
        // Packages 1, 2 and 3 of the same book get the states 0 (queued), 1 (downloading) and 2
        // (downloaded). After the launch they must read 3, 3 and 2.
        for (const auto& [bag, state] : {std::pair{"1", "0"}, std::pair{"2", "1"}, std::pair{"3", "2"}})
            store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
                std::string("书"), std::string("77"), std::string(bag), std::string("第1-30章"),
                std::string("作者"), std::string(""), std::string(state));
    }
    const auto downloads = fnd::Paths::documents() / "Foliadownloads";
    ASSERT_TRUE(fnd::Paths::makeFolders(downloads));
    // The file name joins the book and package numbers: book 77, package 2 gives 772.flb, here
    // with the ending of an unfinished download. 773.flb belongs to the finished package.
    ASSERT_TRUE(fnd::Paths::atomicWrite(downloads / "772.flb.download-a1b2c3", "half"));
    ASSERT_TRUE(fnd::Paths::atomicWrite(downloads / "773.flb", "foliareaderbag1.0"));
    defaults().setString("userid", "1");
    launch();
    data store;
    // The rows are kept and only their state changes; the lookup still has to find each one.
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("77"), std::string("1"))->state(), "3");
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("77"), std::string("2"))->state(), "3");
    EXPECT_EQ(store.getDataFromBookBagOfBookidBagid(std::string("77"), std::string("3"))->state(), "2");
    EXPECT_FALSE(fnd::Paths::exists(downloads / "772.flb.download-a1b2c3"));
    EXPECT_TRUE(fnd::Paths::exists(downloads / "773.flb"));
}

// A run killed in the middle of atomic writes leaves their temporary files beside the settings, the host
// list, the device token, the text measures and cached images; the next start removes them, and leaves
// files the app did not make and a write of another live process of the same home. Empty reply-cache
// folders, which earlier versions made for every GET, go too; one that holds something stays.
TEST_F(AppDelegateStartUpTest, ALaunchRemovesWhatWritesOfAKilledRunLeft) {
    std::ifstream pidMax("/proc/sys/kernel/pid_max");
    long max = 0;
    pidMax >> max;
    // Linux hands out process ids below pid_max, so the limit itself belongs to nobody. If the
    // file cannot be read, max stays 0 and 4194304 is used, the highest limit a 64-bit kernel
    // accepts.
    const std::string dead = std::to_string(max > 0 ? max : 4194304);  // no process has this id
    // The parent is sure to be running and is not the process that cleans up, so it can play the
    // other live process.
    const std::string live = std::to_string(::getppid());
    const auto home = fnd::Paths::home();
    const auto images = fnd::Paths::caches() / "ImageCache";
    // Each name is a file the application writes itself, then ".tmp", the writer's process id, a
    // dash and a number. All of them carry the dead id.
    const std::filesystem::path left[] = {
        fnd::Paths::preferences() / ("folia.plist.tmp" + dead + "-123"),
        fnd::Paths::documents() / ("url.plist.tmp" + dead + "-4567"),
        home / ("push-token.tmp" + dead + "-8"),
        fnd::Paths::caches() / ("TextMeasures.tmp" + dead + "-90"),
        images / ("0123456789abcdef0123456789abcdef.tmp" + dead + "-1"),
    };
    // Each name misses the pattern in one respect: a live writer, something after the number, a
    // file not on the list (the text file and the database), no number, or an image name that is
    // not 32 lower-case hex digits.
    const std::filesystem::path kept[] = {
        fnd::Paths::preferences() / ("folia.plist.tmp" + live + "-123"),
        fnd::Paths::preferences() / ("folia.plist.tmp" + dead + "-123.old"),
        fnd::Paths::documents() / ("notes.txt.tmp" + dead + "-1"),
        fnd::Paths::documents() / ("bookmark.sqlite3.tmp" + dead + "-1"),
        home / ("push-token.tmp" + dead),
        images / ("cover.jpg.tmp" + dead + "-1"),
        images / ("0123456789ABCDEF0123456789ABCDEF.tmp" + dead + "-1"),
    };
    // The arrays differ in length, five and seven, and so in type; spans give both one type, so a
    // single loop can create all the files.
    for (const auto& group :
         {std::span<const std::filesystem::path>(left), std::span<const std::filesystem::path>(kept)})
        for (const auto& file : group) {
            ASSERT_TRUE(fnd::Paths::makeFolders(file.parent_path()));
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before the launch.
            std::ofstream(file) << "half";
        }
    const auto replies = fnd::Paths::caches() / "ResponseCache";
    const std::filesystem::path emptyFolders[] = {replies / "0123456789abcdef0123456789abcdef",
                                                  replies / "fedcba9876543210fedcba9876543210"};
    for (const auto& folder : emptyFolders) ASSERT_TRUE(fnd::Paths::makeFolders(folder));
    const auto keptFolder = replies / "00000000000000000000000000000000";
    ASSERT_TRUE(fnd::Paths::makeFolders(keptFolder));
    // This one file is what sets the folder apart from the two above and has to save it.
    std::ofstream(keptFolder / "reply") << "kept";
    defaults().setString("userid", "1");
    launch();
    // Checked right after launch() with no advance(), so the cleaning has to be finished by the
    // time it returns.
    for (const auto& file : left) EXPECT_FALSE(fnd::Paths::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fnd::Paths::exists(file)) << file;
    for (const auto& folder : emptyFolders) EXPECT_FALSE(fnd::Paths::exists(folder)) << folder;
    EXPECT_TRUE(fnd::Paths::exists(keptFolder / "reply"));
}

// A new user's launch sets a dozen settings before the first frame; the file is written once, when
// the launch returns, and holds them all.
TEST_F(AppDelegateStartUpTest, ALaunchWritesTheSettingsFileOnce) {
    // The fixture may have caused writes already, so the case counts from here.
    const auto before = defaults().fileWrites();
    launch();
    EXPECT_EQ(defaults().fileWrites(), before + 1);
    // A second object reads the same file afresh, so it sees what was really written and not the
    // values held in memory by the first.
    fnd::Defaults onDisk(defaults().file());
    // The four reader settings match the row of the table above in which nothing was stored.
    for (const auto& [key, value] :
         {std::pair{"saveUrl", "1"}, std::pair{"isupdate", "old"}, std::pair{"db_version", "1"},
          std::pair{"FontLevel", "2"}, std::pair{"FontSize", "18"}, std::pair{"LineHeight", "28"},
          std::pair{"LightValue", "600"}, std::pair{"zuoZheId", ""}})
        EXPECT_EQ(onDisk.stringForKey(key), value) << key;
}

// The faded splash stays in the window at its last frame, but the pixels it was drawn from are let go
// once it has faded: they are decoded again only if it is drawn again.
TEST_F(AppDelegateStartUpTest, TheFadedSplashLetsItsPixelsGo) {
    defaults().setString("userid", "1234");
    defaults().setString("six_lead", "NO");
    launch();
    gfx::Surface screen(320, 480, 2);
    // Draws at 0.5, 1.5 and 2.5 s, the first step being half a second and the others one. Drawing
    // is what makes the image decode, so without it the check after the loop would have nothing to
    // find.
    for (double t : {0.5, 1.5, 2.5}) {
        advance(t == 0.5 ? 0.5 : 1.0);
        ui::Window::keyWindow()->renderScreen(screen.canvas());
    }
    auto splash = app()->defaultImage();
    ASSERT_TRUE(splash->image());
    EXPECT_TRUE(splash->image()->isDecoded());
    // Brings the clock to 3.5 s, past the opening of the main screen. Nothing is drawn after this,
    // since another drawing could decode the image again.
    advance(1.0);
    ASSERT_TRUE(app()->tabbarController());
    EXPECT_TRUE(splash->window());
    EXPECT_EQ(splash->frame(), gfx::Rect(-50, -70, 420, 620));
    // The image object and its name stay with the view; only the decoded pixels are gone.
    ASSERT_TRUE(splash->image());
    EXPECT_EQ(splash->image()->name(), "Default@2x.png");
    EXPECT_FALSE(splash->image()->isDecoded());
}

}  // namespace
