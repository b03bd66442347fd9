#include "book/SubmitService.h"

#include "codec/Escape.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

SubmitService::SubmitService() {
    setHandle(kHandle);
}

void SubmitService::getDataContentUserName(const std::string& bookId, const std::string& escapedContent,
                                           const std::string& escapedUserId) {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) +
                  "/reader/bc_bbs.php?bid=" + codec::escapeQueryValue(bookId) +
                  "&bbs=pinglun&content=" + escapedContent + "&userid=" + escapedUserId);
    sendPost();
}

void SubmitService::parseXML(const std::string& text) {
    result.reset();
    submitCode.reset();
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    if (root.hasAttribute("message")) result = root.attribute("message");
    if (root.hasAttribute("code")) submitCode = root.attribute("code");
}
