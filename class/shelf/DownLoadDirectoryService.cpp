/*
 * Posts for one page of a book's packages and fills array_ with an Item per Chapters element. The
 * page number and the total stay optional text, for the caller to convert.
 */
#include "shelf/DownLoadDirectoryService.h"

#include "xml/XmlElement.h"

namespace {

// An absent attribute gives nothing.
}  // namespace

DownLoadDirectoryService::DownLoadDirectoryService() {
    setHandle(kHandle);
}

void DownLoadDirectoryService::getDirectoryPage(const std::string& bookId, const std::string& page) {
    InitCommonParamsWithURL(
        "bc_down_chapters.php",
        QueryParams().add("bookId", bookId).add("pageIndex", page).add("pagesize", "10000"));
    sendPost();
}

ServiceBase::ReplyForm DownLoadDirectoryService::replyForm() const {
    return {"Root", {"TotalCount"}, {}};
}

void DownLoadDirectoryService::parseReply(const xml::Element& root) {
    // Recorded before the early return: false marks the last text as no document, while the older
    // page stays readable.
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    pageIndex_ = root.optionalAttribute("PageIndex");
    totalCount_ = root.optionalAttribute("TotalCount");
    itemId_ = root.optionalAttribute("BookId");
    // array_ holds just the page read last, in reply order.
    array_.clear();
    for (const xml::Element& chapters : root.children("Chapters")) {
        auto item = std::make_shared<Item>();
        item->setItemId(chapters.optionalAttribute("id"));
        item->setItemTitle(chapters.optionalAttribute("Description"));
        item->setImgurl(chapters.optionalAttribute("url"));
        array_.push_back(std::move(item));
    }
}
