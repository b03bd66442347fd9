/*
 * Sends one signed binding request and keeps the answer for its delegate to read. The presence of
 * a password selects the server script; the signature parameters, address and userid follow, and
 * sendPost comes last, once the parameters are complete. parseReply then fills the three result
 * fields.
 */
#include "account/BindEmailService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void BindEmailService::bindEmailAndPwdAndUseridFromFunc(const std::string& email,
                                                        const std::optional<std::string>& pwd,
                                                        const std::string& userid,
                                                        const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    // The shared error class names this service while the request is built and sent; afterwards it
    // is set to the caller's name, not to whatever it held before.
    state.setError_class("BindEmailService_bind");
    if (pwd) {
        InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_user_email_server.php", QueryParams());
        addParamWithValue(std::string("pwd"), *pwd);
    } else {
        InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_email_bd_server.php", QueryParams());
    }
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("email"), email);
    addParamWithValue(std::string("userid"), userid);
    sendPost();
    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm BindEmailService::replyForm() const {
    return {"root", {}, {}};
}

// The attributes are kept as optionals, so the screen can test that a code is present before
// comparing it with "100".
void BindEmailService::parseReply(const xml::Element& root) {
    const xml::Element item = root.child("Item");
    if (!item) return;
    email_ = item.optionalAttribute("email");
    code_ = item.optionalAttribute("code");
    message_ = item.optionalAttribute("message");
}
