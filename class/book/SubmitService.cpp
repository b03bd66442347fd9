/*
 * Posts a reader's comment on a book and keeps the two values of the reply for the caller. The
 * request must be set up by InitOptionURL before sendPost sends it.
 */
#include "book/SubmitService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

SubmitService::SubmitService() {
    setHandle(kHandle);
}

void SubmitService::getDataContentUserName(const std::string& bookId, const std::string& content,
                                           const std::string& userId) {
    InitOptionURL(
        "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_bbs.php",
        QueryParams().add("bid", bookId).add("bbs", "pinglun").add("content", content).add("userid", userId));
    sendPost();
}

ServiceBase::ReplyForm SubmitService::replyForm() const {
    return {"root", {"code"}, {}};
}

void SubmitService::parseReply(const xml::Element& root) {
    result.reset();
    submitCode.reset();
    if (!root) return;
    // An attribute the root lacks leaves its value unset, so it can be told from one sent empty.
    if (root.hasAttribute("message")) result = root.attribute("message");
    if (root.hasAttribute("code")) submitCode = root.attribute("code");
}
