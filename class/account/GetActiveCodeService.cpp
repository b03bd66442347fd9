/*
 * Asks the account host for the activation code of a user with a signed POST and keeps the code
 * and phone number from the reply. The request method does all the preparation, so one call is
 * enough; the results are there once the reply has been parsed.
 */
#include "account/GetActiveCodeService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void GetActiveCodeService::getActiveCodeFromFunc(const std::string& userid, const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    // The error class names this request while it is built and sent, and goes back to the caller's
    // name at the end.
    state.setError_class("GetActiveCodeService_getActiveCode");
    setHandle(kHandle);
    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_user_actcode_server.php", QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("userid"), userid);
    sendPost();
    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm GetActiveCodeService::replyForm() const {
    return {"root", {}, {}};
}

void GetActiveCodeService::parseReply(const xml::Element& root) {
    const xml::Element lottery = root.child("Lottery");
    // Without a "Lottery" element both earlier values stay.
    if (!lottery) return;
    act_code_ = lottery.optionalAttribute("act_code");
    mobile_ = lottery.optionalAttribute("mobile");
}
