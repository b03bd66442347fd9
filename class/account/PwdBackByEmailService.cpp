/*
 * Posts a request for a new password to the account server and keeps the one reply text its
 * delegate will show. The address goes out with the "key" and "timestamp" parameters made from the
 * operator's signing secret.
 */
#include "account/PwdBackByEmailService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void PwdBackByEmailService::pwdBackByEmailFromFunc(const std::string& email, const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("PwdBackByEmailService_pwdBack");
    setHandle(kHandle);
    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_email_upd_pwd_server.php", QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("email"), email);
    sendPost();
    // The error class names this service while the request is built and sent, then goes back to
    // the calling screen's name.
    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm PwdBackByEmailService::replyForm() const {
    return {"root", {}, {}};
}

void PwdBackByEmailService::parseReply(const xml::Element& root) {
    const xml::Element item = root.child("Item");
    if (!item) return;
    message_ = item.optionalAttribute("message");
}
