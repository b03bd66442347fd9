/*
 * Posts a nickname change with a signature and timestamp that the caller supplies, then keeps the
 * message of the reply for the delegate to read.
 */
#include "account/ChangeUserInforService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

ChangeUserInforService::ChangeUserInforService() {
    // The handle is fixed at construction, so it is in place before any request goes out.
    setHandle(kHandle);
}

void ChangeUserInforService::getDataTimeTheIdNick(const std::string& key, const std::string& time,
                                                  const std::string& theId, const std::string& nick) {
    InitOptionURL(account::hostOfRole(2) + "/appapi/qxuser/qxuser_edit_info_server.php", QueryParams());
    addParamWithValue(std::string("key"), key);
    addParamWithValue(std::string("timestamp"), time);
    addParamWithValue(std::string("userid"), theId);
    addParamWithValue(std::string("nickname"), nick);
    sendPost();
}

ServiceBase::ReplyForm ChangeUserInforService::replyForm() const {
    return {"root", {}, {}};
}

void ChangeUserInforService::parseReply(const xml::Element& root) {
    // A later "item" overwrites an earlier one, and one without the attribute leaves the message
    // absent. With no "item" at all the previous message stays.
    for (const xml::Element& item : root.children("item")) backMessage_ = item.optionalAttribute("message");
}
