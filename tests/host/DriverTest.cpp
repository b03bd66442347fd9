// The platform driven as a user would drive it: scrolling a table by dragging, opening a row, typing
// into a field, and coming back to the list where it was left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "host/Headless.h"
#include "host/ScriptRunner.h"
#include "tests/host/TestApp.h"
#include "tests/support/TempHome.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Pasteboard.h"
#include "ui/SmsComposer.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/WebView.h"

namespace {

// Starts the whole platform without a real window and puts a small test app on it, so that each
// test acts through the driver and then reads the result from the screen or from what the app
// recorded. Members are built in the order written and destroyed in reverse: the home directory
// exists before the platform starts and outlasts it, and driver can only be bound once headless
// exists. GoogleTest makes a new fixture for every test, so scrolling, pushed screens and
// app.record do not carry over.
class DriverTest : public ::testing::Test {
protected:
    folia::test::TempHome home;
    host::Headless headless;
    host::Driver& driver = headless.driver();
    testapp::TestApp app;
};

TEST_F(DriverTest, DraggingScrollsTheTableAndARowOpensItsScreen) {
    EXPECT_TRUE(driver.findByText("第1行"));
    EXPECT_FALSE(driver.findByText("第50行"));
    // The number of drags needed depends on row height and deceleration, so the loop stops as soon
    // as the row shows. Six tries bound it; if the row never comes, the assertion after the loop
    // ends the test.
    for (int i = 0; i < 6 && !driver.findByText("第50行"); ++i) {
        // The finger moves up 300 points, from y 400 to y 100, which brings later rows into view.
        driver.drag({160, 400}, {160, 100}, 0.6);
        driver.advance(3);  // let the deceleration end
    }
    auto row = driver.findByText("第50行");
    ASSERT_TRUE(row);
    // Kept from before the row is opened, for comparison once the detail screen has been popped.
    double offset = app.list->table()->contentOffset().y;
    EXPECT_GT(offset, 1000);

    ASSERT_TRUE(driver.tap(row));
    // The push is animated, so time has to pass before the new screen is looked at.
    driver.advance(0.5);
    EXPECT_EQ(app.nav->viewControllers().size(), 2u);
    auto titles = driver.findAllByText("第50行");
    EXPECT_FALSE(titles.empty()) << driver.dump();

    // A plain borrowed pointer, null if the top screen is of another type. It is used only while
    // the detail screen is still on the navigation stack, before the pop below.
    auto* detail = dynamic_cast<testapp::DetailScreen*>(app.nav->topViewController().get());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(driver.tap(detail->field()));
    EXPECT_TRUE(detail->field()->isFirstResponder());
    driver.type("书名");
    driver.pressReturn();
    // The field's text reaches the record on return, and exactly once: a second entry would fail
    // the comparison too.
    EXPECT_EQ(app.record.returned, std::vector<std::string>{"书名"});

    ASSERT_TRUE(driver.tapText("提示"));
    auto open = driver.alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, "温馨提示");
    EXPECT_EQ(open[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // The app is told the button's index in the list above, counted from zero: 取消 is 0, 确定 is 1.
    EXPECT_EQ(app.record.alertButtons, std::vector<int>{1});
    EXPECT_TRUE(driver.alerts().empty());

    app.nav->popViewControllerAnimated(true);
    driver.advance(0.5);
    EXPECT_EQ(app.nav->viewControllers().size(), 1u);
    // The list must come back at the same offset, not merely with the row somewhere in view.
    EXPECT_DOUBLE_EQ(app.list->table()->contentOffset().y, offset);
    EXPECT_TRUE(driver.findByText("第50行"));
}

TEST_F(DriverTest, DumpListsClassFrameAndText) {
    std::string dump = driver.dump();
    EXPECT_NE(dump.find("Window (0 0; 320 480)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("TableView"), std::string::npos);
    EXPECT_NE(dump.find("\"第1行\""), std::string::npos);
    EXPECT_NE(dump.find("\"书目\""), std::string::npos);
}

TEST_F(DriverTest, ScriptRunsCommandsWritesShotsAndStopsAtAFailedExpectation) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    auto shots =
        std::filesystem::path(::testing::TempDir()) / ("folia-script-shots-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; an old detail.png would
    // let the check below pass without a shot being taken.
    std::filesystem::remove_all(shots);
    std::ostringstream out;
    host::ScriptRunner runner(driver, shots, out);

    // The wait lets the detail screen slide in before its texts are expected. The field is tapped
    // by its placeholder, which shows while the field is empty.
    auto ok = runner.runText(
        "expect text \"第1行\"\n"
        "tap \"第2行\"\n"
        "wait 0.5\n"
        "expect text \"提示\"\n"
        "shot detail\n"
        "tap \"输入书名\"\n"
        "type \"三体\"\n"
        "key return\n");
    EXPECT_TRUE(ok.ok) << ok.failedLine << ": " << ok.message;
    EXPECT_TRUE(std::filesystem::exists(shots / "detail.png"));
    EXPECT_EQ(app.record.returned, std::vector<std::string>{"三体"});

    auto bad = runner.runText("wait 0.1\nexpect no text \"提示\"\nshot never\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failedLine, 2);
    EXPECT_FALSE(std::filesystem::exists(shots / "never.png"));

    // A command the runner does not know fails its line instead of being skipped.
    auto unknown = runner.runText("hover 1 2\n");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.failedLine, 1);
    std::filesystem::remove_all(shots);
}

// A failed step says what the screen showed, so that a script can be mended without a debugger.
TEST_F(DriverTest, AFailedStepSaysWhatWasOnScreen) {
    std::ostringstream out;
    host::ScriptRunner runner(driver, ::testing::TempDir(), out);
    // One script of a single step, and the fragments its failure message must contain. They are
    // searched for separately, so their order in the message is not checked.
    struct Case {
        const char* script;
        std::vector<std::string> said;
    };
    // All the steps fail without changing the screen, so the cases can share one app and do not
    // depend on their order. Points are checked against the 320 by 480 screen: y 500 lies below
    // it, x -1 to the left of it. Where a fragment names a row that the step did not ask for, it
    // shows that the message lists the texts on screen.
    const std::vector<Case> cases = {
        {"expect text \"第99行\"\n", {"text \"第99行\" is not on screen", "on screen:", "\"第1行\""}},
        {"expect no text \"第1行\"\n", {"is on screen", "\"第2行\""}},
        {"tap \"第99行\"\n", {"no text \"第99行\" on screen", "\"第1行\""}},
        {"tap 160 500\n", {"outside the screen"}},
        {"tap -1 10\n", {"outside the screen"}},
        {"tap label \"nothing\"\n", {"no view labelled \"nothing\""}},
        {"expect label \"nothing\"\n", {"no view labelled \"nothing\" on screen", "\"第1行\""}},
    };
    for (const auto& c : cases) {
        auto result = runner.runText(c.script);
        EXPECT_FALSE(result.ok) << c.script;
        for (const auto& part : c.said)
            EXPECT_NE(result.message.find(part), std::string::npos) << c.script << result.message;
    }
}

// With the glyph check on, the screen is drawn after every step, as a window would draw it: the step
// after which it shows a character none of the app's fonts has fails, naming the character; the
// keyboard's own keys draw.
TEST_F(DriverTest, AStepAfterWhichTheScreenDrawsACharacterWithoutAGlyphFails) {
    const std::string script =
        "tap \"第2行\"\n"
        "wait 0.5\n"
        "tap \"输入书名\"\n"
        "type \"三体\"\n"
        "type \"\U0010FFFD\"\n"
        "key return\n";
    std::ostringstream out;
    host::ScriptRunner runner(driver, ::testing::TempDir(), out);
    runner.setChecksGlyphs(true);
    auto result = runner.runText(script);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedLine, 5) << result.message;
    EXPECT_NE(result.message.find("none of the app's fonts has: U+10FFFD"), std::string::npos)
        << result.message;
    // The message also quotes the whole text in which the character was found: typing appends, so
    // the field holds both strings by then.
    EXPECT_NE(result.message.find("first in \"三体\U0010FFFD\""), std::string::npos) << result.message;
    EXPECT_TRUE(app.record.returned.empty()) << "the run stopped at the step";
}

// What was typed into a secure field is shown as the screen shows it, a bullet a character (a surrogate
// pair one), in a dump and in the texts a failed line lists; the field keeps the typed text.
TEST_F(DriverTest, ADumpAndAFailedLineShowASecureFieldMasked) {
    std::ostringstream out;
    host::ScriptRunner runner(driver, ::testing::TempDir(), out);
    ASSERT_TRUE(runner.runText("tap \"第2行\"\nwait 0.5\n").ok);
    auto* detail = dynamic_cast<testapp::DetailScreen*>(app.nav->topViewController().get());
    ASSERT_TRUE(detail);
    // Set between two scripts, once the detail screen exists and before anything is typed, so the
    // text is never shown in the clear.
    detail->field()->setSecureTextEntry(true);
    // The four escaped bytes are one character, U+20000, in UTF-8. The text is thus 8 bytes and 6
    // UTF-16 units but 5 characters, and five bullets are expected. The last step is meant to
    // fail, so that there is a message to look at.
    const auto result = runner.runText(
        "tap \"输入书名\"\n"
        "type \"pa55\xF0\xA0\x80\x80\"\n"
        "dump\n"
        "expect text \"第99行\"\n");
    EXPECT_EQ(detail->field()->text(), "pa55\xF0\xA0\x80\x80");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.failedLine, 4);
    const std::string masked = "\"\u25CF\u25CF\u25CF\u25CF\u25CF\"";
    // The three ways the text could leak: the script's dump command, the message of the failed
    // line, and a dump taken directly.
    for (const std::string& shown : {out.str(), result.message, driver.dump()}) {
        EXPECT_NE(shown.find(masked), std::string::npos) << shown;
        EXPECT_EQ(shown.find("pa55"), std::string::npos) << shown;
    }
}

TEST_F(DriverTest, ATapOnATextShownTwiceFailsAndNamesBothViews) {
    auto twin = ui::make<ui::Label>(gfx::Rect(200, 300, 100, 20));
    twin->setText("第1行");
    // Added straight to the window, beside the app's own views, so the same text is now shown by
    // this label and by the first row.
    driver.window()->addSubview(twin);
    std::ostringstream out;
    host::ScriptRunner runner(driver, ::testing::TempDir(), out);
    auto result = runner.runText("tap \"第1行\"\n");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("2 views"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Label (200 300; 100 20)"), std::string::npos) << result.message;
    // The failed tap must have left the runner usable: the same one goes on below.
    twin->removeFromSuperview();

    // With the twin gone, one view shows it again.
    EXPECT_TRUE(runner.runText("tap \"第1行\"\nwait 0.5\nexpect text \"提示\"\n").ok);
}

TEST_F(DriverTest, ATapByAccessibilityLabelTouchesTheLabelledView) {
    auto row = driver.findByText("第2行");
    ASSERT_TRUE(row);
    auto marker = ui::make<ui::View>(driver.screenRect(*row));
    // The marker lies exactly over the row and takes no touches itself, so a tap at its place
    // falls through to the row beneath. The detail screen's 提示 then proves that the touch went
    // through the normal hit test.
    marker->setUserInteractionEnabled(false);
    marker->setAccessibilityLabel("second row");
    driver.window()->addSubview(marker);
    std::ostringstream out;
    host::ScriptRunner runner(driver, ::testing::TempDir(), out);
    auto result = runner.runText("tap label \"second row\"\nwait 0.5\nexpect text \"提示\"\n");
    EXPECT_TRUE(result.ok) << result.message;
    marker->removeFromSuperview();
}

TEST_F(DriverTest, AScriptTypesIntoAFieldMovesTheCaretAndReplacesASelectedWord) {
    auto shots =
        std::filesystem::path(::testing::TempDir()) / ("folia-editing-shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(shots);
    std::ostringstream out;
    host::ScriptRunner runner(driver, shots, out);
    auto result = runner.runFile(std::filesystem::path(FOLIA_HOST_TEST_DIR) / "text_editing.script");
    EXPECT_TRUE(result.ok) << result.failedLine << ": " << result.message;
    EXPECT_EQ(app.record.returned, std::vector<std::string>{"the lazy fox the lazy 猫"});
    EXPECT_EQ(ui::Pasteboard::general().string(), "fox") << "the headless clipboard holds the cut";
    EXPECT_TRUE(std::filesystem::exists(shots / "selected.png"));
    // The general pasteboard does not belong to the fixture, so it is emptied here to keep the cut
    // word from later tests in the same process.
    ui::Pasteboard::general().setString("");
    std::filesystem::remove_all(shots);
}

// Notes how the composer ended and takes it down. The dismissal is the delegate's job: without it
// the composer would stay up, and the script's last line, which expects its title to be gone,
// would fail. It is not animated, as the script has no wait before that line.
struct ComposeRecord : dev::SmsComposerDelegate {
    std::vector<std::string> results;
    void messageComposeViewControllerDidFinishWithResult(dev::SmsComposer& c,
                                                         dev::MessageComposeResult r) override {
        results.push_back(dev::messageComposeResultName(r));
        c.dismissModalViewControllerAnimated(false);
    }
};

TEST_F(DriverTest, AScriptAnswersTheTextMessageComposerSentFailedOrCancelled) {
    // One record serves all three rounds, so the order of the answers can be checked at the end.
    auto record = std::make_shared<ComposeRecord>();
    std::ostringstream out;
    host::ScriptRunner runner(driver, home.path() / "shots", out);
    // With no composer up, even a valid answer has to fail.
    auto none = runner.runText("sms sent\n");
    EXPECT_FALSE(none.ok) << "no composer on screen";
    for (const char* answer : {"failed", "cancelled", "sent"}) {
        auto composer = ui::make<dev::SmsComposer>();
        composer->setRecipients({"10658"});
        composer->setBody(std::string("MYM ") + answer);
        composer->setMessageComposeDelegate(record);
        app.nav->presentModalViewControllerAnimated(composer, false);
        // Gives the composer time to appear before the script expects its title.
        driver.advance(0.1);
        auto result = runner.runText(std::string("expect text \"新信息\"\nsms ") + answer +
                                     "\nexpect no text \"新信息\"\n");
        EXPECT_TRUE(result.ok) << answer << " " << result.failedLine << ": " << result.message;
    }
    EXPECT_EQ(record->results, (std::vector<std::string>{"failed", "cancelled", "sent"}));
    // The outbox lies in the test's own temporary home, so its whole content can be compared: one
    // entry, although three messages were composed.
    std::string outbox;
    ASSERT_TRUE(fnd::Paths::readFile(home.path() / "outbox.txt", outbox));
    EXPECT_EQ(outbox, "To: 10658\nBody: MYM sent\n\n") << "only the sent message is written";
    EXPECT_FALSE(runner.runText("sms maybe\n").ok);
}

}  // namespace

namespace {

TEST(DriverDumpTest, GivesTheTreeAsIndentedText) {
    folia::test::TempHome home;
    host::Headless headless;
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    // The panel's origin is what makes its children's two frames differ: the picture at (0 30) is
    // at (10 50) on the screen, the hidden view at (-5 0) is at (5 20). The height of 100.5 shows
    // that fractions are printed, while whole numbers get no decimals.
    auto panel = ui::make<ui::View>(gfx::Rect(10, 20, 300, 100.5));
    panel->setTag(159785);
    auto label = ui::make<ui::Label>(gfx::Rect(0, 0, 120, 20));
    label->setText("加载中...");
    auto hidden = ui::make<ui::View>(gfx::Rect(-5, 0, 10, 10));
    // A hidden view stays in the dump and is marked as such.
    hidden->setHidden(true);
    auto picture = ui::make<ui::ImageView>(gfx::Rect(0, 30, 26, 25));
    picture->setImage(gfx::Image::named("back_2.3.png"));
    auto back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setFrame({40, 30, 26, 25});
    // Only a background is set, no title or foreground image. The button's own line therefore
    // names the picture, and its inner image view and label are listed as empty and hidden.
    back->setBackgroundImageForState(gfx::Image::named("back_2.3.png"), ui::ControlState::Normal);
    back->setAccessibilityLabel("back");
    panel->addSubview(label);
    panel->addSubview(hidden);
    panel->addSubview(picture);
    panel->addSubview(back);
    window->addSubview(panel);
    window->makeKeyAndVisible();

    // Frames in the superview, then on the screen where that differs; image names of what shows only
    // a picture.
    EXPECT_EQ(headless.driver().dump(),
              "Window (0 0; 320 480)\n"
              "  View (10 20; 300 100.5) tag=159785\n"
              "    Label (0 0; 120 20) screen (10 20; 120 20) \"加载中...\"\n"
              "    View (-5 0; 10 10) screen (5 20; 10 10) hidden\n"
              "    ImageView (0 30; 26 25) screen (10 50; 26 25) image=back_2.3.png\n"
              "    Button (40 30; 26 25) screen (50 50; 26 25) label=\"back\" image=back_2.3.png\n"
              "      ImageView (0 0; 0 0) screen (50 50; 0 0) hidden\n"
              "      Label (0 0; 0 0) screen (50 50; 0 0) hidden\n");
    // Takes the window off the screen again, so it does not stay behind for later tests.
    window->removeFromSuperview();
}

}  // namespace

namespace {

// A touch handler that throws is a crash of the app like any other callback: it reaches the run loop's
// exception handler instead of unwinding through the host.
TEST(DriverInputTest, AnExceptionInATouchHandlerReachesTheRunLoopsHandler) {
    folia::test::TempHome home;
    host::Headless headless;
    // Throws on the first touch event, the earliest point at which app code runs during a tap.
    struct Throwing : ui::View {
        using ui::View::View;
        void touchesBeganWithEvent(const ui::TouchSet&, const ui::Event&) override {
            throw std::runtime_error("tap");
        }
    };
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    window->addSubview(ui::make<Throwing>(gfx::Rect(0, 100, 320, 100)));
    window->makeKeyAndVisible();
    std::vector<std::string> caught;
    // The handler receives the exception as a pointer that can only be read by rethrowing it. It
    // writes to caught by reference, so it must not stay installed after this test.
    fnd::RunLoop::main().setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            caught.push_back(ex.what());
        }
    });
    // The point lies inside the throwing view, which covers y 100 to 200. The call has to return
    // normally; an exception escaping from it would fail the test here.
    headless.driver().tap(gfx::Point{160, 150});
    // Cleared before caught goes out of scope, as the main run loop outlives this function.
    fnd::RunLoop::main().setExceptionHandler({});
    window->removeFromSuperview();
    EXPECT_EQ(caught, std::vector<std::string>{"tap"});
}

// A web page's links are tapped by their text, in the page or in a frame, scrolled into view first.
TEST(DriverWebLinksTest, ALinkIsTappedByItsTextAsAUserWould) {
    folia::test::TempHome home;
    host::Headless headless;
    // Refuses every clicked link after noting it, so the page stays loaded and the second link can
    // still be tapped. Other loads, such as the initial one, are allowed. A link clicked in a
    // frame would be noted with a suffix, so the plain addresses expected below also show that the
    // clicks came from the main page.
    struct Links : ui::WebViewDelegate {
        std::vector<std::string> asked;
        bool shouldStartLoadWithRequest(ui::WebView&, const std::string& url, ui::WebViewNavigationType type,
                                        bool mainFrame) override {
            if (type == ui::WebViewNavigationType::LinkClicked)
                asked.push_back(url + (mainFrame ? "" : " frame"));
            return type != ui::WebViewNavigationType::LinkClicked;
        }
    };
    auto links = std::make_shared<Links>();
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    auto web = ui::make<ui::WebView>(gfx::Rect(0, 20, 320, 400));
    web->setDelegate(links);
    window->addSubview(web);
    window->makeKeyAndVisible();
    // Sixty paragraphs push the last link below the 400 points the web view shows, so it can only
    // be reached by scrolling.
    std::string filler;
    for (int i = 0; i < 60; ++i) filler += "<p>第" + std::to_string(i) + "段</p>";
    // The hrefs are relative and are resolved against the base URL, which is why the delegate sees
    // full addresses.
    web->loadHTMLStringBaseURL(
        "<p><a href='/top'>书 架</a></p>" + filler + "<p>末 <a href='/end'>下一页</a></p>",
        "http://site.example/");
    headless.driver().advance(0.1);
    ASSERT_EQ(web->document().links().size(), 2u);

    // The same call that taps a view by its text also finds links inside a web page.
    EXPECT_TRUE(headless.driver().tapText("书 架"));
    EXPECT_TRUE(headless.driver().tapText("下一页"));
    EXPECT_GT(web->scrollView()->contentOffset().y, 0) << "scrolled to the link";
    // 末 is in the page, but as plain text next to the link. It must not count as one, and the list
    // below confirms that no third request was made.
    EXPECT_FALSE(headless.driver().tapWebLink("末"));
    EXPECT_EQ(links->asked, (std::vector<std::string>{"http://site.example/top", "http://site.example/end"}));
    window->removeFromSuperview();
}

}  // namespace
