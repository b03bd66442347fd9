#pragma once
// Asks the account server whether the phone-binding SMS of an account has been answered. The
// application delegate polls it:
//
//     service->setDelegate(weakAs<ServiceDelegate>());
//     service->receivePhoneBindMsgAndTypeFromFunc(userid, "bind" or "register", "AppDelegate");
//
// "bind" is for an account with a bound e-mail address, "register" otherwise. In serviceFinished(12)
// send_action is "30" while unanswered and "10" once the phone is bound (mobile then holds its number);
// send_content is the text for the user. A reply without its "Item" element leaves all three as they
// were.
//
// A reply that binds the phone (send_action "10" with a number) is also posted as
// kPhoneBoundNotification, its userInfo's "mobile" the number, so that an open profile shows it bound.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class ReceivePhoneBindService : public ServiceBase {
public:
    static constexpr int kHandle = 12;
    static constexpr const char* kPhoneBoundNotification = "ReceivePhoneBindServicePhoneBound";

    void receivePhoneBindMsgAndTypeFromFunc(const std::string& userid, const std::string& type,
                                            const std::string& fromFunc);

    const std::optional<std::string>& send_action() const { return send_action_; }
    void setSend_action(std::optional<std::string> v) { send_action_ = std::move(v); }
    const std::optional<std::string>& send_content() const { return send_content_; }
    void setSend_content(std::optional<std::string> v) { send_content_ = std::move(v); }
    const std::optional<std::string>& mobile() const { return mobile_; }
    void setMobile(std::optional<std::string> v) { mobile_ = std::move(v); }

    std::string className() const override { return "ReceivePhoneBindService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> send_action_;
    std::optional<std::string> send_content_;
    std::optional<std::string> mobile_;
};
