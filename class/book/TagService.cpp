#include "book/TagService.h"

#include "codec/Escape.h"
#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

TagService::TagService() {
    setHandle(kHandle);
}

void TagService::getSelectData(const std::string& bookId) {
    type_ = 1;
    using codec::escapeQueryValue;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_alttag.php?bid=" +
                  escapeQueryValue(bookId) + "&user_id=" + escapeQueryValue(ShelfRequestParams::userId()) +
                  "&session=" + ShelfRequestParams::session());
    sendPost();
}

void TagService::saveTagsTags(const std::string& bookId, const std::string& tags) {
    type_ = 2;
    using codec::escapeQueryValue;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_iwatch.php?bid=" +
                  escapeQueryValue(bookId) + "&user_id=" + escapeQueryValue(ShelfRequestParams::userId()) +
                  "&tag=" + escapeQueryValue(tags) + "&hastag=true&session=" + ShelfRequestParams::session());
    sendPost();
}

void TagService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    replyParsed = static_cast<bool>(root);
    if (type_ == 1) {
        tagArray.clear();
        if (!root) return;
        for (const xml::Element& one : root.children("item")) {
            auto item = std::make_shared<Item>();
            item->setItemTitle(one.attribute("title"));
            tagArray.push_back(std::move(item));
        }
    } else if (type_ == 2) {
        sucess = root && root.attribute("code") == "1";
    }
}
