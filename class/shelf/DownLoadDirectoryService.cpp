#include "shelf/DownLoadDirectoryService.h"

#include "xml/XmlDocument.h"

namespace {

// An absent attribute gives nothing.
std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

DownLoadDirectoryService::DownLoadDirectoryService() {
    setHandle(kHandle);
}

void DownLoadDirectoryService::getDirectoryPage(const std::string& bookId, const std::string& page) {
    InitCommonParamsWithURL("bc_down_chapters.php?bookId=" + bookId + "&pageIndex=" + page +
                            "&pagesize=10000");
    sendPost();
}

void DownLoadDirectoryService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    pageIndex_ = attributeOf(root, "PageIndex");
    totalCount_ = attributeOf(root, "TotalCount");
    itemId_ = attributeOf(root, "BookId");
    array_.clear();
    for (const xml::Element& chapters : root.children("Chapters")) {
        auto item = std::make_shared<Item>();
        item->setItemId(attributeOf(chapters, "id"));
        item->setItemTitle(attributeOf(chapters, "Description"));
        item->setImgurl(attributeOf(chapters, "url"));
        array_.push_back(std::move(item));
    }
}
