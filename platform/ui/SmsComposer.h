#pragma once
// The text-message composer: a modal screen showing the recipients and the body with a send and a
// cancel button. Sending appends the message to "outbox.txt" in the app's home (a block of "To:" with
// the recipients joined by commas, "Body:" with the text, and an empty line) and reports Sent, or
// Failed when the file cannot be written; cancelling reports Cancelled. The delegate dismisses the
// screen, as on the phone. A test or a script answers the composer on screen with any of the three
// outcomes (`sms sent|failed|cancelled`): sent sends as the button does, failed reports a failure and
// writes nothing, cancelled cancels.
#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace dev {

class SmsComposer;

enum class MessageComposeResult { Cancelled, Sent, Failed };

// "cancelled", "sent" or "failed".
const char* messageComposeResultName(MessageComposeResult result);

class SmsComposerDelegate {
public:
    virtual ~SmsComposerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(SmsComposer& composer,
                                                                 MessageComposeResult result) = 0;
};

class SmsComposer : public ui::ViewController {
public:
    static bool canSendText() { return true; }

    const std::vector<std::string>& recipients() const { return recipients_; }
    void setRecipients(std::vector<std::string> recipients);
    const std::string& body() const { return body_; }
    void setBody(std::string body);
    void setMessageComposeDelegate(std::weak_ptr<SmsComposerDelegate> d) { delegate_ = std::move(d); }

    // What the send and cancel buttons do.
    void send();
    void cancel();
    // Answers as the user (or the network) would: Sent sends, Failed fails without writing, Cancelled
    // cancels.
    void answer(MessageComposeResult result);
    // The composer whose screen is in a window, the newest first; nullptr when none is shown.
    static std::shared_ptr<SmsComposer> shown();

    std::shared_ptr<ui::Button> sendButton() const { return sendButton_; }
    std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_; }

    void loadView() override;

private:
    void finish(MessageComposeResult result);
    void refresh();

    std::vector<std::string> recipients_;
    std::string body_;
    std::weak_ptr<SmsComposerDelegate> delegate_;
    std::shared_ptr<ui::Label> recipientsLabel_, bodyLabel_;
    std::shared_ptr<ui::Button> sendButton_, cancelButton_;
};

}  // namespace dev
