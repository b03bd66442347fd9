/*
 * Requests catalogue pages and turns the XML reply into a list of entries and a total. Both
 * request methods post to the same address and differ by the vid parameter; the volume service
 * inherits the parsing, so its chapters land in its own directoryList. A caller waits for the
 * service's handle to finish, then checks replyRead before using the entries.
 */
#include "book/DirectoryService.h"

#include "service/ReplyCount.h"
#include "xml/XmlElement.h"

DirectoryService::DirectoryService() {
    setHandle(kHandle);
}

void DirectoryService::getDataPage(const std::string& bookId, const std::string& page) {
    InitCommonParamsWithURL("bc_chapter.php",
                            QueryParams().add("pagesize", "30").add("bookId", bookId).add("pageIndex", page));
    sendPost();
}

ServiceBase::ReplyForm DirectoryService::replyForm() const {
    return {"Chapters", {"TotalCount"}, {}};
}

void DirectoryService::parseReply(const xml::Element& root) {
    // Cleared first, so that an early return below reports this reply as not taken while the list
    // and total of the previous one stay.
    replyRead_ = false;
    if (!root) return;
    const std::optional<std::string> total = root.optionalAttribute("TotalCount");
    // A document that names no total and lists no entry says nothing of a catalogue.
    if (!total && !root.child("Book")) return;
    const std::optional<int> count = ReplyCount::of(total);
    if (!count) return;
    replyRead_ = true;
    total_ = *count;
    gatherId = root.optionalAttribute("GatherId");
    bookName = root.optionalAttribute("BookName");
    vid = root.optionalAttribute("Vid");
    totalCount = total;
    // Pages replace one another: after page 2 the list holds that page's entries alone, and a
    // total without any Book leaves it empty.
    directoryList.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto item = std::make_shared<DirectoryItem>();
        item->setChapterId(book.attribute("ChapterId"));
        item->setBookChapter(book.attribute("BookChapter"));
        directoryList.push_back(std::move(item));
    }
}

ToVidService::ToVidService() {
    setHandle(kHandle);
}

void ToVidService::getDataPageVid(const std::string& bookId, const std::string& page, int vid) {
    InitCommonParamsWithURL("bc_chapter.php", QueryParams()
                                                  .add("pagesize", "30")
                                                  .add("bookId", bookId)
                                                  .add("pageIndex", page)
                                                  .add("vid", std::to_string(vid)));
    sendPost();
}
