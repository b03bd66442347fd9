#pragma once
// Password recovery by e-mail: `pwdBackByEmailFromFunc(address, caller)` asks the account server to
// mail a new password to the bound address; in serviceFinished(10) message is the text for the user.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class PwdBackByEmailService : public ServiceBase {
public:
    static constexpr int kHandle = 10;

    void pwdBackByEmailFromFunc(const std::string& email, const std::string& fromFunc);

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> v) { message_ = std::move(v); }

    std::string className() const override { return "PwdBackByEmailService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> message_;
};
