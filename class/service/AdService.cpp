#include "service/AdService.h"

#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& ad, const char* name) {
    if (!ad.hasAttribute(name)) return std::nullopt;
    return ad.attribute(name);
}

}  // namespace

void AdService::adStart() {
    InitOptionURL("http://" + OperatorConfig::current().platformHost +
                  "/android/ad.php?banner=1&soft_id=12&placeid=111111");
    sendPost();
    fnd::Defaults::standard().setDate("daykey", fnd::Clock::current().wallNow());
}

void AdService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    for (const xml::Element& ad : doc.root().children("ad")) {
        status_ = attributeOf(ad, "status");
        type_ = attributeOf(ad, "type");
        content_ = attributeOf(ad, "content");
        link_ = attributeOf(ad, "link");
        ratio_ = attributeOf(ad, "ratio");
        show_type_ = attributeOf(ad, "list_type");
    }
}
