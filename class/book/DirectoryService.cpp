#include "book/DirectoryService.h"

#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

DirectoryService::DirectoryService() {
    setHandle(kHandle);
}

void DirectoryService::getDataPage(const std::string& bookId, const std::string& page) {
    InitCommonParamsWithURL("bc_chapter.php?pagesize=30&bookId=" + bookId + "&pageIndex=" + page);
    sendPost();
}

void DirectoryService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    gatherId = attributeOf(root, "GatherId");
    bookName = attributeOf(root, "BookName");
    vid = attributeOf(root, "Vid");
    totalCount = attributeOf(root, "TotalCount");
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
    InitCommonParamsWithURL("bc_chapter.php?pagesize=30&bookId=" + bookId + "&pageIndex=" + page +
                            "&vid=" + std::to_string(vid));
    sendPost();
}
