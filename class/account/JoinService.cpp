/*
 * Registers the device with a signed POST and writes the account from the reply straight into the
 * stored defaults. The push token travels in the URL, the device identifier in the body. Parsing
 * checks the whole account before it stores a part of it.
 */
#include "account/JoinService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void JoinService::applyJoinFromFunc(const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("JoinService_applyJoin");
    setHandle(kHandle);

    // With no token stored, the text "(null)" is sent in its place.
    const std::string token = fnd::Defaults::standard().stringForKey("token").value_or("(null)");
    InitOptionURL(account::hostOfRole(2) + "/appapi/login_server/app_member_login_server.php",
                  QueryParams().add("token", token));
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    std::string imei = deviceIdentifier();
    // Spaces become underscores, so "a b" is sent as "a_b".
    for (char& c : imei) {
        if (c == ' ') c = '_';
    }
    addParamWithValue(std::string("imei"), imei);
    sendPost();

    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm JoinService::replyForm() const {
    return {"root", {}, {}};
}

void JoinService::parseReply(const xml::Element& root) {
    // Cleared first, so that the early returns below leave it false even after an earlier good
    // reply.
    receivedAccount_ = false;
    const xml::Element lottery = root.child("Lottery");
    if (!lottery) return;
    // All three must be present before one is written, which prevents a mix of old and new
    // account. Empty values pass this test.
    if (!lottery.hasAttribute("userid") || !lottery.hasAttribute("session") ||
        !lottery.hasAttribute("nickname")) {
        return;
    }
    receivedAccount_ = true;
    fnd::Defaults& defaults = fnd::Defaults::standard();
    // An empty stored "userid" does not count as an account here and is replaced.
    if (keepsStoredAccount_ && !defaults.stringForKey("userid").value_or("").empty()) return;
    defaults.setString("userid", lottery.attribute("userid"));
    defaults.setString("session", lottery.attribute("session"));
    defaults.setString("nickname", lottery.attribute("nickname"));
}
