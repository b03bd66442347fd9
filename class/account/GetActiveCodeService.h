#pragma once
// The activation code of a phone binding: `getActiveCodeFromFunc(userid, caller)`; in
// serviceFinished(13) act_code and mobile (the number the binding SMS goes to) from the reply's
// "Lottery" element.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class GetActiveCodeService : public ServiceBase {
public:
    static constexpr int kHandle = 13;

    void getActiveCodeFromFunc(const std::string& userid, const std::string& fromFunc);

    const std::optional<std::string>& act_code() const { return act_code_; }
    void setAct_code(std::optional<std::string> v) { act_code_ = std::move(v); }
    const std::optional<std::string>& mobile() const { return mobile_; }
    void setMobile(std::optional<std::string> v) { mobile_ = std::move(v); }

    std::string className() const override { return "GetActiveCodeService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> act_code_;
    std::optional<std::string> mobile_;
};
