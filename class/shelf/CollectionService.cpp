#include "shelf/CollectionService.h"

#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

namespace {

std::string collectionUrl() {
    return "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_user_collection.php?";
}

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

CollectionService::CollectionService() {
    setHandle(kHandle);
}

void CollectionService::send(int which, const std::string& url) {
    which_ = which;
    InitOptionURL(url);
    sendPost();
}

void CollectionService::collectionWithBookid(const std::string& bookId) {
    send(kCollect, collectionUrl() + "action=plus&bookid=" + bookId + "&user_id=" +
                       ShelfRequestParams::userId() + "&session=" + ShelfRequestParams::session());
}

void CollectionService::cancleCollectionwithColId(const std::string& colId) {
    send(kRemove, collectionUrl() + "action=minus&col_id=" + colId + "&user_id=" +
                      ShelfRequestParams::userId() + "&session=" + ShelfRequestParams::session());
}

void CollectionService::getAllCollections() {
    send(kList, collectionUrl() + "action=batch_plus_minus&user_id=" + ShelfRequestParams::userId() +
                    "&session=" + ShelfRequestParams::session());
}

void CollectionService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    switch (which_) {
        case kCollect:
            addResult_ = attributeOf(root, "code");
            colid_ = attributeOf(root, "ColId");
            break;
        case kRemove:
            delResult_ = attributeOf(root, "code");
            break;
        case kList:
            dataArray_.clear();
            for (const xml::Element& book : root.children("ColBook")) {
                auto item = std::make_shared<Item>();
                item->setItemId(attributeOf(book, "bookid"));
                item->setItemTitle(attributeOf(book, "bookname"));
                item->setAuthorname(attributeOf(book, "author"));
                item->setTag(attributeOf(book, "time"));
                item->setBooktype(attributeOf(book, "booktype"));
                item->setBagid(attributeOf(book, "ColId"));
                dataArray_.push_back(std::move(item));
            }
            break;
        default:
            break;
    }
}
