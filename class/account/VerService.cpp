/*
 * Sends the version query to the platform host and keeps three attributes of the reply's root
 * element, of which only the version is required; they are read once the service reports that it
 * has finished.
 */
#include "account/VerService.h"

#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void VerService::getVer() {
    InitOptionURL("http://" + OperatorConfig::current().platformHost + "/android/appinfo.php",
                  QueryParams().add("req_type", "update"));
    sendPost();
}

long long VerService::serverVersion() const {
    if (!ver_) return 0;
    const std::string& v = *ver_;
    // A first character that is no digit gives 0 before any parsing: "130400" gives 130400, while
    // "-5" and " 7" give 0.
    if (v.empty() || v[0] < '0' || v[0] > '9') return 0;
    return fnd::intValue(v);
}

ServiceBase::ReplyForm VerService::replyForm() const {
    return {"root", {"version"}, {}};
}

void VerService::parseReply(const xml::Element& root) {
    // A document without a version tells nothing of the newest one.
    replied_ = root && root.optionalAttribute("version");
    // Returning here leaves the values of an earlier reply in place, so replied() has to be
    // checked before they are read.
    if (!replied_) return;
    ver_ = root.optionalAttribute("version");
    des_ = root.optionalAttribute("intro");
    url_ = root.optionalAttribute("url");
}
