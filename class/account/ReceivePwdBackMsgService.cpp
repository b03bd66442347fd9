#include "account/ReceivePwdBackMsgService.h"

#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& item, const char* name) {
    if (!item.hasAttribute(name)) return std::nullopt;
    return item.attribute(name);
}

}  // namespace

void ReceivePwdBackMsgService::receivePwdBackMsgFromFunc(const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("ReceivePwdBackMsgService_receive");
    setHandle(kHandle);

    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(2) + "/appapi/qxuser/qxuser_app_send.php?");
    Utils::addParamForServiceKeyNameTimeNameAndKey(*this, "key", "timestamp",
                                                   OperatorConfig::current().signingSecret);
    addParamWithValue(std::string("mobile"), deviceIdentifier());
    addParamWithValue(std::string("type"), "2");
    sendPost();

    state.setError_class(fromFunc);
}

void ReceivePwdBackMsgService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    const xml::Element item = doc.root().child("Item");
    if (!item) return;
    send_action_ = attributeOf(item, "send_action");
    send_content_ = attributeOf(item, "send_content");
}
