/*
 * Takes the shared application through launch, background, foreground, memory warning and
 * quitting, and checks which delegate calls and notifications come out and in what order. A
 * recording delegate writes each call to a list; where the order between calls and notifications
 * matters, the observers write to that same list. Other tests cover opening addresses, switches
 * with the status bar, and drawing the window into a surface. The application is one object for
 * the whole process, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "foundation/NotificationCenter.h"
#include "gfx/Surface.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"

using namespace ui;

namespace {

class RecordingDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    std::string badge;
    bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::PlistValue& options) override {
        calls.push_back("didFinishLaunching");
        // The push that started the app arrives in the launch options. Each level is looked up
        // before it is used, so a launch without a push, or a push without a whole-number badge,
        // leaves the badge text empty.
        if (auto* n = options.find("UIApplicationLaunchOptionsRemoteNotificationKey")) {
            if (auto* aps = n->find("aps"); aps && aps->find("badge") && aps->find("badge")->integer())
                badge = std::to_string(*aps->find("badge")->integer());
        }
        return true;
    }
    void applicationWillResignActive(Application&) override { calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("didBecomeActive"); }
    void applicationDidReceiveRemoteNotification(Application&, const fnd::PlistValue&) override {
        calls.push_back("remote");
    }
    void applicationDidReceiveMemoryWarning(Application&) override { calls.push_back("memoryWarning"); }
    void applicationWillTerminate(Application&) override { calls.push_back("willTerminate"); }
};

// Writes its name to a log it does not own when the warning reaches it, then runs an optional
// hook, which lets a test change the set of screens in the middle of the round. The log must
// outlive the screen.
class WarnedScreen : public ViewController {
public:
    WarnedScreen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::function<void()> onWarning;
    void didReceiveMemoryWarning() override {
        log_->push_back(name_);
        if (onWarning) onWarning();
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class ApplicationTest : public ::testing::Test {
protected:
    // Reset beforehand as well, so that a test does not depend on the state in which earlier code
    // left the shared application.
    void SetUp() override { Application::shared().reset(); }
    void TearDown() override { Application::shared().reset(); }
    fnd::ManualClockScope clock;
};

// Quitting while active passes through the background, as leaving the app on the phone does, so what a
// screen saves on entering the background is saved; quitting from the background enters it only once.
TEST_F(ApplicationTest, TerminatePassesThroughTheBackgroundFirst) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto& app = Application::shared();
    app.setDelegate(delegate);
    app.launch();
    int backgroundPosts = 0;
    auto observer = std::make_shared<int>(0);
    fnd::NotificationCenter::defaultCenter().addObserver(
        observer, "UIApplicationDidEnterBackgroundNotification",
        [&](const fnd::Notification&) { ++backgroundPosts; });
    // The launch calls are dropped, so the comparison below holds only what terminate causes.
    delegate->calls.clear();
    app.terminate();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willResignActive", "didEnterBackground", "willTerminate"}));
    EXPECT_EQ(backgroundPosts, 1);

    app.setDelegate(delegate);
    // This brings the app to the background by the ordinary way, which posts the second
    // notification. The count is still 2 after terminate, so quitting from there neither posts
    // again nor repeats the delegate's call.
    app.enterForeground();
    app.enterBackground();
    delegate->calls.clear();
    app.terminate();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willTerminate"}));
    EXPECT_EQ(backgroundPosts, 2);
    // The handler refers to this test's local counter, so it is taken off before the counter goes
    // out of scope.
    fnd::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsTheNotifications) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto& app = Application::shared();
    app.setDelegate(delegate);
    std::vector<std::string> posted;
    auto observer = std::make_shared<int>(0);
    for (const char* name :
         {"UIApplicationDidEnterBackgroundNotification", "UIApplicationWillEnterForegroundNotification",
          "UIApplicationDidBecomeActiveNotification", "UIApplicationWillResignActiveNotification"}) {
        fnd::NotificationCenter::defaultCenter().addObserver(
            observer, name, [&, name](const fnd::Notification&) {
                posted.push_back(name);
                // Writing into the delegate's own list puts calls and notifications in one
                // sequence, which shows that each delegate call comes before its notification.
                delegate->calls.push_back(std::string("posted ") + name);
            });
    }
    fnd::PlistValue push = fnd::PlistValue::dict();
    fnd::PlistValue aps = fnd::PlistValue::dict();
    aps.set("badge", 3);
    push.set("aps", aps);
    fnd::PlistValue options = fnd::PlistValue::dict();
    // The push is nested as options, then the launch key, then "aps", then "badge": the path that
    // the recording delegate follows to read 3.
    options.set("UIApplicationLaunchOptionsRemoteNotificationKey", push);
    EXPECT_TRUE(app.launch(options));
    EXPECT_EQ(delegate->badge, "3");
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.enterForeground();
    app.receiveRemoteNotification(push);
    // "remote" stands only at the end: the push given at launch comes through the options alone,
    // and only one received while running calls the delegate's method. Going to the background
    // passes through resigning active, and coming back ends in becoming active again.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{
                  "didFinishLaunching", "didBecomeActive", "posted UIApplicationDidBecomeActiveNotification",
                  "willResignActive", "posted UIApplicationWillResignActiveNotification",
                  "didEnterBackground", "posted UIApplicationDidEnterBackgroundNotification",
                  "willEnterForeground", "posted UIApplicationWillEnterForegroundNotification",
                  "didBecomeActive", "posted UIApplicationDidBecomeActiveNotification", "remote"}));
    fnd::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(ApplicationTest, AMemoryWarningReachesEveryScreenBetweenTheDelegateAndTheNotification) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto& app = Application::shared();
    app.setDelegate(delegate);
    // Delegate, screens and observer share this one list, so its order is the order of the whole
    // round.
    auto& log = delegate->calls;
    auto observer = std::make_shared<int>(0);
    fnd::NotificationCenter::defaultCenter().addObserver(
        observer, "UIApplicationDidReceiveMemoryWarningNotification",
        [&](const fnd::Notification&) { log.push_back("posted"); });

    auto window = uitest::makeWindow();
    auto root = make<WarnedScreen>("root", &log);
    auto pushed = make<WarnedScreen>("pushed", &log);
    auto modal = make<WarnedScreen>("modal", &log);
    // Never put into the window or the navigation stack: a warning must reach screens that merely
    // exist, not just those on display.
    auto offScreen = make<WarnedScreen>("offScreen", &log);
    make<WarnedScreen>("gone", &log);  // released at once
    auto nav = make<NavigationController>(root);
    window->addSubview(nav->view());
    nav->pushViewControllerAnimated(pushed, false);
    pushed->presentModalViewControllerAnimated(modal, false);
    // A screen that lets go of another while the warning goes round.
    root->onWarning = [&] { offScreen.reset(); };

    app.receiveMemoryWarning();
    // The screens answer in the order they were made. The root's hook gives up the test's
    // reference to offScreen before its turn, yet it is still called, so the round has to keep its
    // screens alive until it is over.
    EXPECT_EQ(log,
              (std::vector<std::string>{"memoryWarning", "root", "pushed", "modal", "offScreen", "posted"}));
    EXPECT_FALSE(offScreen);

    log.clear();
    root->onWarning = nullptr;
    app.receiveMemoryWarning();
    // With the hook removed and offScreen released, the second round finds three screens. None of
    // those already gone may be called.
    EXPECT_EQ(log, (std::vector<std::string>{"memoryWarning", "root", "pushed", "modal", "posted"}));
    fnd::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(ApplicationTest, OpenURLTakesOnlyWebAddressesAndRecordsThem) {
    auto& app = Application::shared();
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme is compared without regard to case and must be followed by something; other
    // schemes, and addresses with a space or a line break in them, are refused.
    const Case cases[] = {
        {"http://example.com/a?b=1", true},
        {"HTTPS://example.com", true},
        {"https://", false},
        {"tel:10086", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://exa mple.com", false},
        {"http://example.com/\n--help", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (auto& c : cases) {
        EXPECT_EQ(app.openURL(c.url), c.accepted) << c.url;
        EXPECT_EQ(app.canOpenURL(c.url), c.accepted) << c.url;
        // Only accepted addresses are expected in the record, so the final comparison also shows
        // that refused ones leave no trace and that asking canOpenURL records nothing.
        if (c.accepted) expected.push_back(c.url);
    }
    EXPECT_EQ(app.openedURLs(), expected);

    // Configured not to open: web addresses are still recorded, and both answers are no.
    app.setOpensURLs(false);
    EXPECT_FALSE(app.canOpenURL("http://example.com/b"));
    EXPECT_FALSE(app.openURL("http://example.com/b"));
    // Recording does not depend on the setting, but the kind of address still counts: only the web
    // address joins the record.
    EXPECT_FALSE(app.openURL("tel:10086"));
    expected.push_back("http://example.com/b");
    EXPECT_EQ(app.openedURLs(), expected);
    app.reset();
    EXPECT_TRUE(app.opensURLs()) << "a reset goes back to opening";
}

TEST_F(ApplicationTest, SwitchesAndTheStatusBarAreKept) {
    auto& app = Application::shared();
    std::vector<bool> idle;
    app.setIdleTimerHandler([&](bool disabled) { idle.push_back(disabled); });
    app.setIdleTimerDisabled(true);
    app.setIdleTimerDisabled(true);
    app.setIdleTimerDisabled(false);
    // Three settings give two calls: repeating true changes nothing, so the handler hears only of
    // changes.
    EXPECT_EQ(idle, (std::vector<bool>{true, false}));
    app.setApplicationIconBadgeNumber(7);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 7);
    app.setStatusBarStyle(StatusBarStyle::BlackOpaque);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::BlackOpaque);
    // The app starts with the bar hidden; its main screen shows it.
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(Screen::main().applicationFrame(), Screen::main().bounds());
    app.setStatusBarHidden(false);
    // The visible bar takes 20 points from the top of the 320 by 480 screen, which leaves a height
    // of 460.
    EXPECT_EQ(Screen::main().applicationFrame(), gfx::Rect(0, 20, 320, 460));
    app.setStatusBarHiddenWithAnimation(true, StatusBarAnimation::Fade);
    // The hidden state changes at once while the opacity follows the clock. It is 1 at the start
    // and 0.5 after 0.125 s, so the fade lasts 0.25 s; the next 0.2 s go well past its end.
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_DOUBLE_EQ(StatusBar::shared().currentOpacity(), 1.0);
    clock.advance(0.125);
    EXPECT_NEAR(StatusBar::shared().currentOpacity(), 0.5, 1e-9);
    clock.advance(0.2);
    EXPECT_EQ(StatusBar::shared().currentOpacity(), 0);
    EXPECT_EQ(Screen::main().applicationFrame(), Screen::main().bounds());
    app.setStatusBarHidden(false);
    EXPECT_EQ(Screen::main().applicationFrame(), gfx::Rect(0, 20, 320, 460));
    std::vector<RemoteNotificationType> asked;
    app.setRemoteRegistrationHandler([&](RemoteNotificationType t) { asked.push_back(t); });
    app.registerForRemoteNotificationTypes(RemoteNotificationType::Badge | RemoteNotificationType::Alert);
    ASSERT_EQ(asked.size(), 1u);
    // The combined types reach the handler in one call as a bit mask, 1 + 4 = 5.
    EXPECT_EQ(unsigned(asked[0]), 5u);
}

TEST_F(ApplicationTest, TheWholeScreenRendersIntoACanvas) {
    auto window = uitest::makeWindow();
    window->setBackgroundColor(gfx::Color::whiteColor());
    auto red = make<View>(gfx::Rect(100, 100, 50, 50));
    red->setBackgroundColor(gfx::Color::redColor());
    auto faded = make<View>(gfx::Rect(200, 100, 50, 50));
    faded->setBackgroundColor(gfx::Color::blueColor());
    faded->setAlpha(0);
    // A 20 by 20 view that clips holds a black one of 100 by 100. Without clipping the black would
    // reach down to y 400 and cover the sample point (50, 350).
    auto clipped = make<View>(gfx::Rect(0, 300, 20, 20));
    clipped->setClipsToBounds(true);
    auto inner = make<View>(gfx::Rect(0, 0, 100, 100));
    inner->setBackgroundColor(gfx::Color::blackColor());
    clipped->addSubview(inner);
    for (auto v : {red, faded, clipped}) window->addSubview(v);
    // The clock does not move before the drawing, so the red view's model centre is (125, 225)
    // while its presentation is still at (125, 125).
    View::animateWithDuration(1.0, [&] { red->setCenter({125, 225}); }, {}, 0, {AnimationCurve::Linear});
    gfx::Surface surface(320, 480);
    window->renderScreen(surface.canvas());
    // The presentation position is drawn, not the model one.
    EXPECT_EQ(surface.colorAtPoint(125, 125), gfx::Color::redColor());
    EXPECT_EQ(surface.colorAtPoint(125, 225), gfx::Color::whiteColor());
    // This point lies inside the blue view, but an alpha of 0 leaves the white background showing.
    EXPECT_EQ(surface.colorAtPoint(225, 125), gfx::Color::whiteColor());
    EXPECT_EQ(surface.colorAtPoint(10, 310), gfx::Color::blackColor());
    EXPECT_EQ(surface.colorAtPoint(50, 350), gfx::Color::whiteColor());
    // Lets the animation run to its end, so that none is left running when the test is over.
    clock.advance(1);
}

}  // namespace
