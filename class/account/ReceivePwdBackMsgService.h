#pragma once
// Asks the account server whether the password-recovery SMS sent from this device has been answered.
// The application delegate polls it:
//
//     service->setDelegate(weakAs<ServiceDelegate>());
//     service->receivePwdBackMsgFromFunc("AppDelegate");
//
// then reads send_action ("30": not answered yet) and send_content (the text for the user) in
// serviceFinished(11). A reply without its "Item" element leaves both as they were.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class ReceivePwdBackMsgService : public ServiceBase {
public:
    static constexpr int kHandle = 11;

    void receivePwdBackMsgFromFunc(const std::string& fromFunc);

    const std::optional<std::string>& send_action() const { return send_action_; }
    void setSend_action(std::optional<std::string> v) { send_action_ = std::move(v); }
    const std::optional<std::string>& send_content() const { return send_content_; }
    void setSend_content(std::optional<std::string> v) { send_content_ = std::move(v); }

    std::string className() const override { return "ReceivePwdBackMsgService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> send_action_;
    std::optional<std::string> send_content_;
};
