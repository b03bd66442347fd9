// The platform driven as a user would drive it: scrolling a table by dragging, opening a row, typing
// into a field, and coming back to the list where it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "TestApp.h"
#include "host/Headless.h"
#include "host/ScriptRunner.h"
#include "support/TempHome.h"
#include "foundation/RunLoop.h"
#include "ui/Label.h"
#include "ui/WebView.h"

namespace {

// Member order carries the setup: driver is a reference taken from headless, so it must be
// declared after it, and app is built last. Destruction runs in reverse, so app goes while the
// headless host and the temporary home still exist.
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
    // Each pass drags the finger 300 points up, from y 400 to y 100. The limit of six ends the
    // loop even if nothing scrolls, and the ASSERT on row then stops the test.
    for (int i = 0; i < 6 && !driver.findByText("第50行"); ++i) {
        driver.drag({160, 400}, {160, 100}, 0.6);
        driver.advance(3);  // let the deceleration end
    }
    auto row = driver.findByText("第50行");
    ASSERT_TRUE(row);
    // Kept to compare with the offset after the detail screen is popped.
    double offset = app.list->table()->contentOffset().y;
    EXPECT_GT(offset, 1000);

    ASSERT_TRUE(driver.tap(row));
    driver.advance(0.5);
    EXPECT_EQ(app.nav->viewControllers().size(), 2u);
    // Only asks for at least one match, so the check does not depend on how many views show the
    // row's text.
    auto titles = driver.findAllByText("第50行");
    EXPECT_FALSE(titles.empty()) << driver.dump();

    auto* detail = dynamic_cast<testapp::DetailScreen*>(app.nav->topViewController().get());
    ASSERT_TRUE(detail);
    // type() names no target, so the field has to be tapped and hold the focus before any text is
    // sent.
    ASSERT_TRUE(driver.tap(detail->field()));
    EXPECT_TRUE(detail->field()->isFirstResponder());
    driver.type("书名");
    driver.pressReturn();
    EXPECT_EQ(app.record.returned, std::vector<std::string>{"书名"});

    ASSERT_TRUE(driver.tapText("提示"));
    auto open = driver.alerts();
    // ASSERT rather than EXPECT, because open[0] is read next and needs an element to be there.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, "温馨提示");
    EXPECT_EQ(open[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // Button indexes count from zero in the order listed above: 取消 is 0 and 确定 is 1.
    EXPECT_EQ(app.record.alertButtons, std::vector<int>{1});
    EXPECT_TRUE(driver.alerts().empty());

    app.nav->popViewControllerAnimated(true);
    driver.advance(0.5);
    EXPECT_EQ(app.nav->viewControllers().size(), 1u);
    // The offset has to be exactly the one saved before the row was opened, so neither the push
    // nor the pop may move the table.
    EXPECT_DOUBLE_EQ(app.list->table()->contentOffset().y, offset);
    EXPECT_TRUE(driver.findByText("第50行"));
}

TEST_F(DriverTest, DumpListsClassFrameAndText) {
    std::string dump = driver.dump();
    // Searches for pieces of the dump instead of comparing it whole, so other views in the app's
    // tree can change without breaking this test.
    EXPECT_NE(dump.find("Window (0 0; 320 480)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("TableView"), std::string::npos);
    EXPECT_NE(dump.find("\"第1行\""), std::string::npos);
    EXPECT_NE(dump.find("\"书目\""), std::string::npos);
}

TEST_F(DriverTest, ScriptRunsCommandsWritesShotsAndStopsAtAFailedExpectation) {
    auto shots = std::filesystem::path(::testing::TempDir()) / "folia-script-shots";
    // Clears shots left by an earlier run, which could otherwise satisfy the check for detail.png
    // or break the one for never.png.
    std::filesystem::remove_all(shots);
    std::ostringstream out;
    host::ScriptRunner runner(driver, shots, out);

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

    auto unknown = runner.runText("hover 1 2\n");
    EXPECT_FALSE(unknown.ok);
    // Line numbers start again at 1 with each runText call.
    EXPECT_EQ(unknown.failedLine, 1);
}

}  // namespace

namespace {

// Compares the whole dump, which fixes its format: two spaces of indent per level, children in the
// order they were added, and frames as set on each view, relative to the parent. Fractions appear
// only where needed (300 but 100.5), and a tag, a text or the hidden mark only on views that have
// one.
TEST(DriverDump, GivesTheTreeAsIndentedText) {
    folia::test::TempHome home;
    host::Headless headless;
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    auto panel = ui::make<ui::View>(gfx::Rect(10, 20, 300, 100.5));
    panel->setTag(159785);
    auto label = ui::make<ui::Label>(gfx::Rect(0, 0, 120, 20));
    label->setText("加载中...");
    auto hidden = ui::make<ui::View>(gfx::Rect(-5, 0, 10, 10));
    hidden->setHidden(true);
    panel->addSubview(label);
    panel->addSubview(hidden);
    window->addSubview(panel);
    window->makeKeyAndVisible();

    EXPECT_EQ(headless.driver().dump(),
              "Window (0 0; 320 480)\n"
              "  View (10 20; 300 100.5) tag=159785\n"
              "    Label (0 0; 120 20) \"加载中...\"\n"
              "    View (-5 0; 10 10) hidden\n");
    window->removeFromSuperview();
}

}  // namespace

namespace {

// A touch handler that throws is a crash of the app like any other callback: it reaches the run loop's
// exception handler instead of unwinding through the host.
TEST(DriverInput, AnExceptionInATouchHandlerReachesTheRunLoopsHandler) {
    folia::test::TempHome home;
    host::Headless headless;
    struct Throwing : ui::View {
        using ui::View::View;
        void touchesBegan(const ui::TouchSet&, const ui::Event&) override { throw std::runtime_error("tap"); }
    };
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    // The view covers y 100 to 200 across the full width, so the tap at (160, 150) lands in its
    // middle.
    window->addSubview(ui::make<Throwing>(gfx::Rect(0, 100, 320, 100)));
    window->makeKeyAndVisible();
    std::vector<std::string> caught;
    // An exception_ptr can only be read by rethrowing it, hence the try block inside the handler.
    fnd::RunLoop::main().setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            caught.push_back(ex.what());
        }
    });
    headless.driver().tap(gfx::Point{160, 150});
    // The main run loop outlives this test while the handler holds a reference to the local
    // caught, so the handler is removed before caught goes out of scope.
    fnd::RunLoop::main().setExceptionHandler({});
    window->removeFromSuperview();
    EXPECT_EQ(caught, std::vector<std::string>{"tap"});
}

// A web page's links are tapped by their text, in the page or in a frame, scrolled into view first.
TEST(DriverWebLinks, ALinkIsTappedByItsTextAsAUserWould) {
    folia::test::TempHome home;
    host::Headless headless;
    struct Links : ui::WebViewDelegate {
        std::vector<std::string> asked;
        bool shouldStartLoadWithRequest(ui::WebView&, const std::string& url, ui::WebViewNavigationType type,
                                        bool mainFrame) override {
            if (type == ui::WebViewNavigationType::LinkClicked) asked.push_back(url + (mainFrame ? "" : " frame"));
            // Refusing clicked links keeps the page in place, so the second link is still there to
            // tap. Other navigation, such as the initial load, is allowed.
            return type != ui::WebViewNavigationType::LinkClicked;
        }
    };
    auto links = std::make_shared<Links>();
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    auto web = ui::make<ui::WebView>(gfx::Rect(0, 20, 320, 400));
    web->setDelegate(links);
    window->addSubview(web);
    window->makeKeyAndVisible();
    std::string filler;
    // Sixty paragraphs push the last link well below the 400 point high view, so tapping it
    // requires scrolling.
    for (int i = 0; i < 60; ++i) filler += "<p>第" + std::to_string(i) + "段</p>";
    web->loadHTMLString("<p><a href='/top'>书 架</a></p>" + filler + "<p>末 <a href='/end'>下一页</a></p>",
                        "http://site.example/");
    headless.driver().advance(0.1);
    ASSERT_EQ(web->document().links().size(), 2u);

    EXPECT_TRUE(headless.driver().tapText("书 架"));
    EXPECT_TRUE(headless.driver().tapText("下一页"));
    EXPECT_GT(web->scrollView()->contentOffset().y, 0) << "scrolled to the link";
    // 末 is on the page but outside the anchor, so it matches no link.
    EXPECT_FALSE(headless.driver().tapWebLink("末"));
    // The hrefs are resolved against the base URL given to loadHTMLString, and the missing "
    // frame" suffix shows that both clicks came from the main frame.
    EXPECT_EQ(links->asked, (std::vector<std::string>{"http://site.example/top", "http://site.example/end"}));
    window->removeFromSuperview();
}

}  // namespace
