#pragma once
// The signed password change: `pwdModifyUserFromOldToNewFromFunc(userid, old, new, caller)`; in
// serviceFinished (handle 0) message is the reply's "item" message, shown whatever it says.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class PwdModifyService : public ServiceBase {
public:
    void pwdModifyUserFromOldToNewFromFunc(const std::string& userid, const std::string& oldPwd,
                                           const std::string& newPwd, const std::string& fromFunc);

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> v) { message_ = std::move(v); }

    std::string className() const override { return "PwdModifyService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> message_;
};
