/*
 * Sends a signed profile edit with those fields the caller supplies and keeps the message of the
 * reply. No handle is set, so the request reports with the default one, and the profile screen
 * treats that as the case left over after its other services. Success can be told just from the
 * message text, which the owner has to compare.
 */
#include "account/ModifyService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void ModifyService::getDataOfIdNickGenderBirthdayFromFunc(const std::string& userid,
                                                          const std::optional<std::string>& nick,
                                                          const std::optional<std::string>& gender,
                                                          const std::optional<std::string>& birthday,
                                                          const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("ModifyService_getData");
    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_edit_info_server.php", QueryParams());
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("userid"), userid);
    // An absent value leaves the parameter out of the request, whereas an empty string is still
    // sent as an empty value. A caller that wants a field left alone must therefore pass no value,
    // not an empty one.
    if (nick) addParamWithValue(std::string("nickname"), *nick);
    if (gender) addParamWithValue(std::string("gender"), *gender);
    if (birthday) addParamWithValue(std::string("birthday"), *birthday);
    sendPost();
    state.setError_class(fromFunc);
}

ServiceBase::ReplyForm ModifyService::replyForm() const {
    return {"root", {}, {}};
}

void ModifyService::parseReply(const xml::Element& root) {
    const xml::Element item = root.child("item");
    // A reply without "item" keeps the earlier message.
    if (!item) return;
    backMessage_ = item.optionalAttribute("message");
}
