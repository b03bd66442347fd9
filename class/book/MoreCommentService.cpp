/*
 * Asks for one page of a book's comments and turns the XML reply into comment items. The caller
 * sets a delegate, sends the request and reads the results when the delegate is told of the
 * finish. They describe the last reply alone, so a caller that gathers pages must take the items
 * over before the next one arrives.
 */
#include "book/MoreCommentService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

MoreCommentService::MoreCommentService() {
    setHandle(kHandle);
}

void MoreCommentService::getDataPagesizeBbsidBbs_rand_num(const std::string& bookId,
                                                          const std::string& pageSize,
                                                          const std::string& bbsid, const std::string& page) {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_bbs.php",
                  QueryParams()
                      .add("bid", bookId)
                      .add("bbs", "see")
                      .add("bbs_num", pageSize)
                      .add("bbsid", bbsid)
                      .add("bbs_rand_num", page));
    sendPost();
}

ServiceBase::ReplyForm MoreCommentService::replyForm() const {
    return {"root", {}, {"BbsInfos"}};
}

void MoreCommentService::parseReply(const xml::Element& root) {
    commentList.clear();
    // Set before the early return: a reply that is not XML leaves false here beside an emptied
    // list, which tells it apart from a book without comments.
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    for (xml::Element infos = root.child("BbsInfos"); infos; infos = infos.nextSibling("BbsInfos")) {
        totalCount = infos.optionalAttribute("BbsSum");
        for (const xml::Element& one : infos.children("Bbs")) {
            auto item = std::make_shared<MoreCommentItem>();
            item->bbsIdUserName = one.optionalAttribute("UserName");
            item->bbsContent = one.optionalAttribute("BbsContent");
            item->bbsTime = one.optionalAttribute("BbsTime");
            item->bbsId = one.optionalAttribute("BbsId");
            commentList.push_back(std::move(item));
        }
    }
}
