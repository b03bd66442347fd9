#include "book/DetailBookListService.h"

#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

DetailBookListService::DetailBookListService() = default;

void DetailBookListService::getData(const std::string& listId) {
    setHandle(1);
    InitCommonParamsWithURL("bc_yelist.php?act=info&yelistid=" + listId);
    sendPost();
}

void DetailBookListService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    detailList.clear();
    scblItemDescribe.reset();
    name.reset();
    number.reset();
    if (!root) return;
    scblItemDescribe = attributeOf(root, "SCBLItemDescribe");
    name = attributeOf(root, "SCBLItemName");
    number = attributeOf(root, "SCBLItemCount");
    for (const xml::Element& one : root.children("SCBLItemChild")) {
        auto item = std::make_shared<DetailBookItem>();
        item->bookName = attributeOf(one, "BookName");
        item->bookType = attributeOf(one, "BookType");
        item->bookDescribe = attributeOf(one, "BookDescribe");
        item->groom = attributeOf(one, "Groom");
        item->bookId = attributeOf(one, "BookId");
        item->imgurl = attributeOf(one, "imgurl");
        item->authorName = attributeOf(one, "artist");
        item->typeName = attributeOf(one, "TypeName");
        detailList.push_back(std::move(item));
    }
}
