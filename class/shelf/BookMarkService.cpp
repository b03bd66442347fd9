#include "shelf/BookMarkService.h"

#include "foundation/TextValue.h"
#include "shelf/ShelfRequestParams.h"
#include "xml/XmlDocument.h"

BookMarkService::BookMarkService() {
    setHandle(kHandle);
}

void BookMarkService::getAllNewMark(const std::string& bookIds) {
    InitCommonParamsWithURL("bc_get_bookinfos.php", QueryParams().addList("bookId", bookIds));
    sendPost();
}

void BookMarkService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    markArray_.clear();
    for (const xml::Element& book : root.children("Book")) {
        auto mark = std::make_shared<bookMarkItem>();
        mark->chapternumber = fnd::intValue32(book.child("NumChapter").text());
        markArray_.push_back(std::move(mark));
    }
}
