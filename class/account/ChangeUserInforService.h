#pragma once
// A second form of the profile edit whose caller computes the signature itself:
// `getDataTimeTheIdNick(signature, timestamp, userid, nickname)`. backMessage is the message of the last
// "item" of the reply. No screen sends it.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class ChangeUserInforService : public ServiceBase {
public:
    static constexpr int kHandle = 3;

    ChangeUserInforService();

    void getDataTimeTheIdNick(const std::string& key, const std::string& time, const std::string& theId,
                              const std::string& nick);

    const std::optional<std::string>& backMessage() const { return backMessage_; }
    void setBackMessage(std::optional<std::string> v) { backMessage_ = std::move(v); }

    std::string className() const override { return "ChangeUserInforService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> backMessage_;
};
