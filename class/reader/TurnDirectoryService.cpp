/*
 * Asks for one page of a book's catalogue by POST and turns the XML reply into rows plus the root
 * values that tell what the rows are. The request only starts the exchange; parseReply fills the
 * fields, which the owner reads afterwards. One object can serve page after page, as each parsed
 * reply replaces the values of the one before.
 */
#include "reader/TurnDirectoryService.h"

#include "foundation/TextValue.h"
#include "service/ReplyCount.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void TurnDirectoryService::getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(
    const std::string& bookId, const std::optional<std::string>& vid, int pageIndex, int pageSize) {
    QueryParams query;
    query.add("bookId", bookId);
    if (vid && !vid->empty()) query.add("vid", *vid);
    query.add("pageIndex", std::to_string(pageIndex)).add("pagesize", std::to_string(pageSize));
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) + "/reader/bc_chapter.php", query);
    sendPost();
}

ServiceBase::ReplyForm TurnDirectoryService::replyForm() const {
    return {"Chapters", {"TotalCount"}, {}};
}

void TurnDirectoryService::parseReply(const xml::Element& root) {
    // Without a root element the fields and rows of the previous reply stay as they were.
    if (!root) return;
    GatherId_ = root.attribute("GatherId");
    Vid_ = root.attribute("Vid");
    // A total that no catalogue can have reads as none, which the owner refuses as it refuses a reply
    // without one.
    TotalCount_ = root.attribute("TotalCount");
    if (!TotalCount_.empty() && !ReplyCount::of(TotalCount_)) TotalCount_.clear();
    PageIndex_ = root.attribute("PageIndex");
    directoryList_.clear();
    for (const xml::Element& book : root.children("Book")) {
        directoryList_.push_back(
            std::make_shared<DirectoryItem>(book.attribute("ChapterId"), book.attribute("BookChapter")));
    }
}
