#include "bookstore/HomeService.h"

#include "bookstore/ReplyAttributes.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

using bookstore::attributeOf;

HomeService::HomeService() {
    setHandle(kHandle);
}

void HomeService::getHomePage() {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) +
                  "/reader/bc_reader_iphone_index.php?recommendType=newRecommend");
    sendPost();
}

void HomeService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    books_.clear();
    for (const xml::Element& element : root.children("Books")) {
        auto home = std::make_shared<HomeItem>();
        home->type = attributeOf(element, "type");
        home->typeName = attributeOf(element, "typeName");
        const std::string type = home->type.value_or("");
        if (type == "2" || type == "0") {
            for (const xml::Element& book : element.children("Book")) {
                auto item = std::make_shared<Item>();
                item->setItemId(attributeOf(book, "bid"));
                item->setItemTitle(attributeOf(book, "title"));
                item->setArtist(attributeOf(book, "artist"));
                item->setImgurl(attributeOf(book, "imgurl"));
                item->setDescription(attributeOf(book, "description"));
                if (type == "0") {
                    item->setTag(attributeOf(book, "tag"));
                    item->setGroom(attributeOf(book, "groom"));
                    item->setSize(attributeOf(book, "number"));
                    item->setBooktype(attributeOf(book, "booktype"));
                }
                home->bookArray.push_back(std::move(item));
            }
        } else if (type == "1") {
            for (const xml::Element& list : element.children("Bookitem")) {
                auto item = std::make_shared<Item>();
                item->setItemId(attributeOf(list, "bid"));
                item->setItemTitle(attributeOf(list, "title"));
                item->setDescription(attributeOf(list, "description"));
                item->setSize(attributeOf(list, "number"));
                home->bookArray.push_back(std::move(item));
            }
        }
        books_.push_back(std::move(home));
    }
}
