/*
 * Polls one of two account endpoints with a signed POST and keeps the three attributes of the
 * reply. A reply that confirms the binding is also broadcast from parseReply, so observers learn
 * of it without being this service's delegate.
 */
#include "account/ReceivePhoneBindService.h"

#include "account/AccountHost.h"
#include "foundation/NotificationCenter.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void ReceivePhoneBindService::receivePhoneBindMsgAndTypeFromFunc(const std::string& userid,
                                                                 const std::string& type,
                                                                 const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("ReceivePhoneBindService_receive");
    // The handle is what the delegate callbacks receive, so a delegate that serves several
    // services can tell this reply apart.
    setHandle(kHandle);

    // Any type other than "bind" takes the second path; an unknown value is not rejected.
    const char* path = type == "bind" ? "/appapi/qxuser/qxuser_mobile_bd_server.php"
                                      : "/appapi/qxuser/qxuser_app_new_send.php";
    InitOptionURL(account::hostOfRole(2) + path, QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("userid"), userid);
    sendPost();

    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm ReceivePhoneBindService::replyForm() const {
    return {"root", {}, {}};
}

void ReceivePhoneBindService::parseReply(const xml::Element& root) {
    const xml::Element item = root.child("Item");
    if (!item) return;
    send_action_ = item.optionalAttribute("send_action");
    send_content_ = item.optionalAttribute("send_content");
    mobile_ = item.optionalAttribute("mobile");
    // A missing send_action compares unequal to "10", so it posts nothing. Neither does "30", nor
    // "10" with an empty mobile, so observers can rely on a non-empty number.
    if (send_action_ == std::optional<std::string>("10") && mobile_ && !mobile_->empty())
        fnd::NotificationCenter::defaultCenter().post(
            kPhoneBoundNotification, nullptr, std::map<std::string, std::string>{{"mobile", *mobile_}});
}
