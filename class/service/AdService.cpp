/*
 * Sends a banner request with fixed query values and copies the attributes of the reply into
 * optional fields.
 */
#include "service/AdService.h"

#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "xml/XmlElement.h"

void AdService::adStart() {
    InitOptionURL("http://" + OperatorConfig::current().platformHost + "/android/ad.php",
                  QueryParams().add("banner", "1").add("soft_id", "12").add("placeid", "111111"));
    sendPost();
    // Stored without looking at the outcome of the request.
    fnd::Defaults::standard().setDate("daykey", fnd::Clock::current().wallNow());
}

ServiceBase::ReplyForm AdService::replyForm() const {
    return {"root", {}, {}};
}

void AdService::parseReply(const xml::Element& root) {
    // Each element overwrites all six fields, so values of two ads never mix; a reply without one
    // leaves the earlier values.
    for (const xml::Element& ad : root.children("ad")) {
        status_ = ad.optionalAttribute("status");
        type_ = ad.optionalAttribute("type");
        content_ = ad.optionalAttribute("content");
        link_ = ad.optionalAttribute("link");
        ratio_ = ad.optionalAttribute("ratio");
        show_type_ = ad.optionalAttribute("list_type");
    }
}
