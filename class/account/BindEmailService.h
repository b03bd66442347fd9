#pragma once
// The signed e-mail binding: `bindEmailAndPwdAndUseridFromFunc(address, password or nothing, userid,
// caller)`. With a password (an account without a bound phone) it goes to the binding that also sets the
// password, "pwd" ahead of the signature. In serviceFinished (handle 0) email, code ("100": bound) and
// message from the reply's "Item" element.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class BindEmailService : public ServiceBase {
public:
    void bindEmailAndPwdAndUseridFromFunc(const std::string& email, const std::optional<std::string>& pwd,
                                          const std::string& userid, const std::string& fromFunc);

    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> v) { email_ = std::move(v); }
    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> v) { code_ = std::move(v); }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> v) { message_ = std::move(v); }

    std::string className() const override { return "BindEmailService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> email_;
    std::optional<std::string> code_;
    std::optional<std::string> message_;
};
