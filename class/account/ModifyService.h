#pragma once
// The signed profile edit: `getDataOfIdNickGenderBirthdayFromFunc(userid, nickname, gender,
// birthday, caller)`, each of the last three sent only when given; in serviceFinished (handle 0)
// backMessage is the reply's "item" message ("修改成功" on success).
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class ModifyService : public ServiceBase {
public:
    void getDataOfIdNickGenderBirthdayFromFunc(const std::string& userid,
                                               const std::optional<std::string>& nick,
                                               const std::optional<std::string>& gender,
                                               const std::optional<std::string>& birthday,
                                               const std::string& fromFunc);

    const std::optional<std::string>& backMessage() const { return backMessage_; }
    void setBackMessage(std::optional<std::string> v) { backMessage_ = std::move(v); }

    std::string className() const override { return "ModifyService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> backMessage_;
};
