/*
 * Sends the account name, password and account type in a signed POST and keeps what the server
 * answers. The push token goes into the URL and the device identifier into the body. Nothing is
 * written to the stored defaults here: whoever owns the service reads the values after the reply
 * and decides what to store.
 */
#include "account/LoginService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void LoginService::loginByAccountAndPwdAndTypeFromFunc(const std::string& account, const std::string& pwd,
                                                       const std::string& type, const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("LoginService_login");
    // A missing token is sent as the text "(null)".
    const std::string token = fnd::Defaults::standard().stringForKey("token").value_or("(null)");
    InitOptionURL(account::hostOfRole(2) + "/appapi/login_server/app_login_server.php",
                  QueryParams().add("token", token));
    // The signature is named "md5_key" here, while the join and the signed profile edit send
    // theirs as "key".
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "md5_key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    std::string imei = deviceIdentifier();
    // The identifier is sent with underscores for spaces, in the same form as in the join.
    for (char& c : imei)
        if (c == ' ') c = '_';
    addParamWithValue(std::string("imei"), imei);
    // An e-mail address goes under "mobile" too; "type" tells the two apart.
    addParamWithValue(std::string("mobile"), account);
    addParamWithValue(std::string("pwd"), pwd);
    addParamWithValue(std::string("type"), type);
    addParamWithValue(std::string("forwhere"), "sf");
    addParamWithValue(std::string("sn"), "ios_sn");
    sendPost();
    // From here on, errors are put down to the caller again.
    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm LoginService::replyForm() const {
    return {"root", {}, {}};
}

void LoginService::parseReply(const xml::Element& root) {
    const xml::Element items = root.child("items");
    // Without "items" nothing is assigned; with it, all six values are replaced together.
    if (!items) return;
    status_ = items.optionalAttribute("status");
    message_ = items.optionalAttribute("message");
    userid_ = items.optionalAttribute("userid");
    session_ = items.optionalAttribute("session");
    mobile_ = items.optionalAttribute("mobile");
    email_ = items.optionalAttribute("email");
}
