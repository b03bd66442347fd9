#include "service/AdService.h"

#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "xml/XmlDocument.h"

void AdService::adStart() {
    InitOptionURL("http://" + OperatorConfig::current().platformHost + "/android/ad.php",
                  QueryParams().add("banner", "1").add("soft_id", "12").add("placeid", "111111"));
    sendPost();
    fnd::Defaults::standard().setDate("daykey", fnd::Clock::current().wallNow());
}

void AdService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    for (const xml::Element& ad : doc.root().children("ad")) {
        status_ = ad.optionalAttribute("status");
        type_ = ad.optionalAttribute("type");
        content_ = ad.optionalAttribute("content");
        link_ = ad.optionalAttribute("link");
        ratio_ = ad.optionalAttribute("ratio");
        show_type_ = ad.optionalAttribute("list_type");
    }
}
