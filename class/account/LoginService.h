#pragma once
// The signed login by phone number or e-mail address and password:
//
//     service->loginByAccountAndPwdAndTypeFromFunc(account, pwd, "1" phone or "2" e-mail, caller);
//
// In serviceFinished (handle 0) the six values are those of the reply's "items" element (absent
// attributes absent); a reply without it leaves them as they were. The password is only sent.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class LoginService : public ServiceBase {
public:
    void loginByAccountAndPwdAndTypeFromFunc(const std::string& account, const std::string& pwd,
                                             const std::string& type, const std::string& fromFunc);

    const std::optional<std::string>& status() const { return status_; }
    void setStatus(std::optional<std::string> v) { status_ = std::move(v); }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> v) { message_ = std::move(v); }
    const std::optional<std::string>& userid() const { return userid_; }
    void setUserid(std::optional<std::string> v) { userid_ = std::move(v); }
    const std::optional<std::string>& session() const { return session_; }
    void setSession(std::optional<std::string> v) { session_ = std::move(v); }
    const std::optional<std::string>& mobile() const { return mobile_; }
    void setMobile(std::optional<std::string> v) { mobile_ = std::move(v); }
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> v) { email_ = std::move(v); }

    std::string className() const override { return "LoginService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> status_;
    std::optional<std::string> message_;
    std::optional<std::string> userid_;
    std::optional<std::string> session_;
    std::optional<std::string> mobile_;
    std::optional<std::string> email_;
};
