#include "account/ChangeUserInforService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

ChangeUserInforService::ChangeUserInforService() {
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

void ChangeUserInforService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    for (const xml::Element& item : doc.root().children("item"))
        backMessage_ = item.optionalAttribute("message");
}
