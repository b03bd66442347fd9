/*
 * Requests one batch of wall comments from a start time and turns each "Comment" element of the
 * reply into an item in hotRecommentArr, which the next reply empties, so the items must be taken
 * out before then.
 */
#include "book/HotRecommentService.h"

#include "foundation/Defaults.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

HotRecommentService::HotRecommentService() {
    setHandle(kHandle);
}

void HotRecommentService::getDataPageSize(const std::string& startTime, const std::string& pageSize) {
    std::string user = fnd::Defaults::standard().stringForKey("userid").value_or("");
    // A missing id and one stored as empty text both end up empty here, so both send the fixed id.
    if (user.empty()) user = "8000000";
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) + "/reader/comment/bc_reader_comment_wall.php",
                  QueryParams().add("starttime", startTime).add("pagesize", pageSize).add("user_id", user));
    sendPost();
}

ServiceBase::ReplyForm HotRecommentService::replyForm() const {
    return {"root", {}, {}};
}

void HotRecommentService::parseReply(const xml::Element& root) {
    hotRecommentArr.clear();
    // Set before the early return, so a reply that is not XML leaves the flag false and the list
    // empty.
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    for (const xml::Element& one : root.children("Comment")) {
        auto item = std::make_shared<HotRecommentItem>();
        item->bookId = one.optionalAttribute("BookId");
        item->bookName = one.optionalAttribute("BookName");
        item->userName = one.optionalAttribute("UserName");
        item->userId = one.optionalAttribute("UserId");
        item->content = one.optionalAttribute("Content");
        item->time = one.optionalAttribute("Time");
        hotRecommentArr.push_back(std::move(item));
    }
}
