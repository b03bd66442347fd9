#pragma once
// The profile of an account, asked of the reader host with a digest of the time and the user id
// (no secret): `getMyZoneInfoAndSessionFromFunc(userid, session, caller)`, then in serviceFinished(8) the
// root's attributes ("account" as phone). The profile screen also keeps its loaded copy of the profile
// here, overwriting the values it saved or bound.
#include <optional>
#include <string>
#include <string_view>

#include "service/ServiceBase.h"

class MyZoneService : public ServiceBase {
public:
    static constexpr int kHandle = 8;

    void getMyZoneInfoAndSessionFromFunc(const std::string& userid, const std::string& session,
                                         const std::string& fromFunc);
    // The bytes as lower-case hexadecimal text, two digits a byte.
    static std::string dataToString(std::string_view bytes);
    // The digest sent as "PostToken": MD5 hex of the SHA-1 hex of the time text followed by the user id.
    static std::string postToken(const std::string& time, const std::string& userid);

    const std::optional<std::string>& phone() const { return phone_; }
    void setPhone(std::optional<std::string> v) { phone_ = std::move(v); }
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> v) { email_ = std::move(v); }
    const std::optional<std::string>& uid() const { return uid_; }
    void setUid(std::optional<std::string> v) { uid_ = std::move(v); }
    const std::optional<std::string>& nickname() const { return nickname_; }
    void setNickname(std::optional<std::string> v) { nickname_ = std::move(v); }
    const std::optional<std::string>& gender() const { return gender_; }
    void setGender(std::optional<std::string> v) { gender_ = std::move(v); }
    const std::optional<std::string>& birthday() const { return birthday_; }
    void setBirthday(std::optional<std::string> v) { birthday_ = std::move(v); }

    std::string className() const override { return "MyZoneService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> phone_;
    std::optional<std::string> email_;
    std::optional<std::string> uid_;
    std::optional<std::string> nickname_;
    std::optional<std::string> gender_;
    std::optional<std::string> birthday_;
};
