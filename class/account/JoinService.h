#pragma once
// The guest join: registers the device with the account server and stores the account it hands out
// ("userid", "session", "nickname"), so that every install has an account from its first start.
//
// Start-up, when no "userid" is stored (an empty one counts as stored), and again on return to the
// foreground:
//
//     join_ = std::make_shared<JoinService>();
//     join_->setDelegate(weakAs<ServiceDelegate>());
//     join_->applyJoinFromFunc("AppDelegate");
//
// Keep join_ until serviceFinished(7) or serviceFailed(7) arrives; then start the splash fade 1.0 s
// later. The owner reads the settings, not the service: a reply without the account stores nothing and
// still ends in serviceFinished.
#include <string>

#include "service/ServiceBase.h"

class JoinService : public ServiceBase {
public:
    static constexpr int kHandle = 7;

    void applyJoinFromFunc(const std::string& fromFunc);

    // Whether the last reply carried the three account values.
    bool receivedAccount() const { return receivedAccount_; }
    // A join sent only to hand over the push token: an account already stored stays as it is.
    void setKeepsStoredAccount(bool keep) { keepsStoredAccount_ = keep; }

    std::string className() const override { return "JoinService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    bool receivedAccount_ = false;
    bool keepsStoredAccount_ = false;
};
