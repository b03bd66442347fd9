/*
 * Sends a signed POST that asks for the state of a password recovery, and keeps the state and the
 * user text from the reply. Each call is one poll; repeating it is left to the caller.
 */
#include "account/ReceivePwdBackMsgService.h"

#include "account/AccountHost.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void ReceivePwdBackMsgService::receivePwdBackMsgFromFunc(const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("ReceivePwdBackMsgService_receive");
    setHandle(kHandle);

    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_app_send.php", QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    // The "mobile" parameter carries the device identifier, not a phone number, so the poll needs
    // neither a number nor a stored account.
    addParamWithValue(std::string("mobile"), deviceIdentifier());
    addParamWithValue(std::string("type"), "2");
    sendPost();

    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm ReceivePwdBackMsgService::replyForm() const {
    return {"root", {}, {}};
}

void ReceivePwdBackMsgService::parseReply(const xml::Element& root) {
    // The tag has a capital "I", and XML names are case-sensitive.
    const xml::Element item = root.child("Item");
    if (!item) return;
    send_action_ = item.optionalAttribute("send_action");
    send_content_ = item.optionalAttribute("send_content");
}
