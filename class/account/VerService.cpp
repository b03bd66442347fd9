#include "account/VerService.h"

#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

void VerService::getVer() {
    InitOptionURL("http://" + OperatorConfig::current().platformHost + "/android/appinfo.php",
                  QueryParams().add("req_type", "update"));
    sendPost();
}

long long VerService::serverVersion() const {
    if (!ver_) return 0;
    const std::string& v = *ver_;
    if (v.empty() || v[0] < '0' || v[0] > '9') return 0;
    return fnd::intValue(v);
}

void VerService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    const xml::Element root = doc.root();
    // A document without a version tells nothing of the newest one.
    replied_ = root && root.optionalAttribute("version");
    if (!replied_) return;
    ver_ = root.optionalAttribute("version");
    des_ = root.optionalAttribute("intro");
    url_ = root.optionalAttribute("url");
}
