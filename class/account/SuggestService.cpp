/*
 * Puts the feedback text and the stored account into a query string, sends it and keeps the raw
 * reply for the delegate to compare.
 */
#include "account/SuggestService.h"

#include "account/AccountHost.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

SuggestService::SuggestService() {
    setHandle(kHandle);
}

void SuggestService::getDataContact(const std::string& content, const std::string& contact) {
    fnd::Defaults& defaults = fnd::Defaults::standard();
    std::string userid = defaults.stringForKey("userid").value_or("");
    // Covers both a missing "userid" and one stored as an empty string.
    if (userid.empty()) userid = "8000000";
    const std::string session = defaults.stringForKey("session").value_or("");
    InitOptionURL(account::hostOfRole(1) + "/reader/bc_bbs_fankui_interface.php",
                  QueryParams()
                      .add("bbs", "fankui")
                      .addGB18030("content", content)
                      .addGB18030("contact", contact)
                      .add("user_id", userid)
                      .add("session", session)
                      .add("PageType", "@"));
    sendPost();
}

// Overriding parseXML itself bypasses element parsing. The text is kept untrimmed, so a comparison
// with "1" must match it exactly.
void SuggestService::parseXML(const std::string& text) {
    result_ = text;
}
