#include "reader/TurnDirectoryService.h"

#include "foundation/TextValue.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

void TurnDirectoryService::getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(
    const std::string& bookId, const std::optional<std::string>& vid, int pageIndex, int pageSize) {
    std::string url = "http://" + Utils::getDefaultPathOfIndex(0) + "/reader/bc_chapter.php?bookId=" + bookId;
    if (vid && !vid->empty()) url += "&vid=" + *vid;
    url += fnd::format("&pageIndex=%d&pagesize=%d", pageIndex, pageSize);
    InitOptionURL(url);
    sendPost();
}

void TurnDirectoryService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    const xml::Element root = doc.root();
    if (!root) return;
    GatherId_ = root.attribute("GatherId");
    Vid_ = root.attribute("Vid");
    TotalCount_ = root.attribute("TotalCount");
    PageIndex_ = root.attribute("PageIndex");
    directoryList_.clear();
    for (const xml::Element& book : root.children("Book")) {
        directoryList_.push_back(
            std::make_shared<DirectoryItem>(book.attribute("ChapterId"), book.attribute("BookChapter")));
    }
}
