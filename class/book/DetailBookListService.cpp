/*
 * Asks the server for one book list by its id and turns the XML reply into plain fields. The
 * list's own values come from attributes of the root, its books from the SCBLItemChild elements in
 * reply order. Values the reply leaves out stay unset rather than becoming empty text.
 */
#include "book/DetailBookListService.h"

#include "xml/XmlElement.h"

DetailBookListService::DetailBookListService() = default;

void DetailBookListService::getData(const std::string& listId) {
    setHandle(1);
    InitCommonParamsWithURL("bc_yelist.php", QueryParams().add("act", "info").add("yelistid", listId));
    sendPost();
}

ServiceBase::ReplyForm DetailBookListService::replyForm() const {
    // A list the server does not know is answered with a bare root.
    return {"root", {}, {}};
}

void DetailBookListService::parseReply(const xml::Element& root) {
    // Cleared before the root is tested, so a reply without a root leaves nothing of the previous
    // list behind.
    detailList.clear();
    scblItemDescribe.reset();
    name.reset();
    number.reset();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    scblItemDescribe = root.optionalAttribute("SCBLItemDescribe");
    name = root.optionalAttribute("SCBLItemName");
    number = root.optionalAttribute("SCBLItemCount");
    for (const xml::Element& one : root.children("SCBLItemChild")) {
        auto item = std::make_shared<DetailBookItem>();
        item->bookName = one.optionalAttribute("BookName");
        item->bookType = one.optionalAttribute("BookType");
        item->bookDescribe = one.optionalAttribute("BookDescribe");
        item->groom = one.optionalAttribute("Groom");
        item->bookId = one.optionalAttribute("BookId");
        item->imgurl = one.optionalAttribute("imgurl");
        // The attribute "artist" fills authorName, which the list screen's author line reads.
        item->authorName = one.optionalAttribute("artist");
        item->typeName = one.optionalAttribute("TypeName");
        detailList.push_back(std::move(item));
    }
}
