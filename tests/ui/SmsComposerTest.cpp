/*
 * Drives an SMS composer twice over one presenter: once by a tap on its send button, once by a
 * direct cancel. A shared delegate notes the name of each result and dismisses the composer. The
 * message that was sent is then read back as text from a temporary home folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/Paths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Button.h"
#include "ui/SmsComposer.h"

using namespace ui;

namespace {

class Finisher : public dev::SmsComposerDelegate {
public:
    std::vector<std::string> results;
    void messageComposeViewControllerDidFinishWithResult(dev::SmsComposer& c,
                                                         dev::MessageComposeResult r) override {
        results.push_back(dev::messageComposeResultName(r));
        // Dismissed without animation, so the presenter's modal controller is already gone when
        // the test looks right after the tap.
        c.dismissModalViewControllerAnimated(false);
    }
};

class SmsComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run side by side out of each
        // other's files.
        home = std::filesystem::temp_directory_path() / ("folia-sms-" + std::to_string(getpid()));
        std::filesystem::remove_all(home);
        fnd::Paths::setHome(home);
    }
    void TearDown() override { std::filesystem::remove_all(home); }
    fnd::ManualClockScope clock;
    std::filesystem::path home;
    std::shared_ptr<Window> window = uitest::makeWindow();
};

TEST_F(SmsComposerTest, SendAppendsToTheOutboxAndCancelWritesNothing) {
    auto presenter = make<ViewController>();
    window->addSubview(presenter->view());
    auto finisher = std::make_shared<Finisher>();
    auto composer = make<dev::SmsComposer>();
    composer->setRecipients({"10658", "10086"});
    composer->setBody("取消订阅");
    composer->setMessageComposeDelegate(finisher);
    presenter->presentModalViewControllerAnimated(composer, false);
    window->layoutWindowIfNeeded();
    uitest::tap(*window, composer->sendButton()->convertPointToView({30, 15}, nullptr));
    EXPECT_EQ(finisher->results, std::vector<std::string>{"sent"});
    EXPECT_EQ(presenter->modalViewController(), nullptr);

    auto second = make<dev::SmsComposer>();
    second->setRecipients({"1"});
    second->setBody("x");
    second->setMessageComposeDelegate(finisher);
    presenter->presentModalViewControllerAnimated(second, false);
    second->cancel();
    EXPECT_EQ(finisher->results, (std::vector<std::string>{"sent", "cancelled"}));

    std::string text;
    // Read only after both composers have finished, so the exact match also shows that the
    // cancelled message to 1 added no entry.
    ASSERT_TRUE(fnd::Paths::readFile(home / "outbox.txt", text));
    EXPECT_EQ(text, "To: 10658,10086\nBody: 取消订阅\n\n");
}

}  // namespace
