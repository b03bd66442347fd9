/*
 * Builds and signs one POST to the password-change endpoint and keeps the text of its reply. The
 * caller sets a delegate, starts the request and reads message() in serviceFinished, after
 * parseReply has run.
 */
#include "account/PwdModifyService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void PwdModifyService::pwdModifyUserFromOldToNewFromFunc(const std::string& userid, const std::string& oldPwd,
                                                         const std::string& newPwd,
                                                         const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    // error_class is shared by the whole process, so it names this request only while the request
    // is prepared and sent, then goes back to the caller's name.
    state.setError_class("PwdModifyService_pwdModify");
    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_upd_pwd_server.php", QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("userid"), userid);
    addParamWithValue(std::string("pwd_old"), oldPwd);
    addParamWithValue(std::string("pwd_new"), newPwd);
    sendPost();
    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm PwdModifyService::replyForm() const {
    return {"root", {}, {}};
}

void PwdModifyService::parseReply(const xml::Element& root) {
    // The tag is lower-case here, unlike the "Item" of the polling services, and XML names are
    // case-sensitive.
    const xml::Element item = root.child("item");
    if (!item) return;
    message_ = item.optionalAttribute("message");
}
