#include "account/PwdBackByEmailService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

void PwdBackByEmailService::pwdBackByEmailFromFunc(const std::string& email, const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("PwdBackByEmailService_pwdBack");
    setHandle(kHandle);
    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_email_upd_pwd_server.php", QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("email"), email);
    sendPost();
    state.setError_class(fromFunc);
}

void PwdBackByEmailService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    const xml::Element item = doc.root().child("Item");
    if (!item) return;
    message_ = item.optionalAttribute("message");
}
