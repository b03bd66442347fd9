#pragma once
// The version check, a GET on the fixed platform host: `getVer()`, then in serviceFinished (handle 0)
// ver (the newest version code), des (its description) and url (where to get it) from the reply's root.
// A reply that is not an XML document whose root element carries "version" is no answer: replied() is
// then false, nothing is read, and the owner takes it as a failed check.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class VerService : public ServiceBase {
public:
    void getVer();
    // The app's own version code, which the device suffix sends as "ver".
    static constexpr long long kOwnVersion = 130312;
    // The server's version read as a decimal integer (its leading digits; 0 when absent or not a number).
    long long serverVersion() const;
    // Whether the last reply was a version reply.
    bool replied() const { return replied_; }

    const std::optional<std::string>& ver() const { return ver_; }
    void setVer(std::optional<std::string> v) { ver_ = std::move(v); }
    const std::optional<std::string>& des() const { return des_; }
    void setDes(std::optional<std::string> v) { des_ = std::move(v); }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> v) { url_ = std::move(v); }

    std::string className() const override { return "VerService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> ver_;
    std::optional<std::string> des_;
    std::optional<std::string> url_;
    bool replied_ = false;
};
