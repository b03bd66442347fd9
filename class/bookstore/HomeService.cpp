/*
 * Requests the home page and turns the XML reply into the sections in books_. getHomePage sends
 * the request, and parseReply builds one HomeItem per "Books" element in reply order. The
 * section's type decides which child elements are read and which Item fields are set.
 */
#include "bookstore/HomeService.h"

#include "util/Utils.h"
#include "xml/XmlElement.h"

HomeService::HomeService() {
    setHandle(kHandle);
}

void HomeService::getHomePage() {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) + "/reader/bc_reader_iphone_index.php",
                  QueryParams().add("recommendType", "newRecommend"));
    sendPost();
}

ServiceBase::ReplyForm HomeService::replyForm() const {
    // "Books" is also the name parseReply looks up, so the two have to change together.
    return {"root", {}, {"Books"}};
}

void HomeService::parseReply(const xml::Element& root) {
    // Recorded before the early return: without a root the flag turns false, while books_ keeps
    // the sections of the previous reply.
    replyRead_ = static_cast<bool>(root);
    if (!root) return;
    // Emptied so that a second load replaces the sections instead of adding to them.
    books_.clear();
    for (const xml::Element& element : root.children("Books")) {
        auto home = std::make_shared<HomeItem>();
        home->type = element.optionalAttribute("type");
        home->typeName = element.optionalAttribute("typeName");
        // A missing type becomes an empty string and matches no branch below.
        const std::string type = home->type.value_or("");
        if (type == "2" || type == "0") {
            for (const xml::Element& book : element.children("Book")) {
                auto item = std::make_shared<Item>();
                item->setItemId(book.optionalAttribute("bid"));
                item->setItemTitle(book.optionalAttribute("title"));
                item->setArtist(book.optionalAttribute("artist"));
                item->setImgurl(book.optionalAttribute("imgurl"));
                item->setDescription(book.optionalAttribute("description"));
                // Banner books skip these four, so code that reads them must not expect values
                // from a type "2" section.
                if (type == "0") {
                    item->setTag(book.optionalAttribute("tag"));
                    item->setGroom(book.optionalAttribute("groom"));
                    item->setSize(book.optionalAttribute("number"));
                    item->setBooktype(book.optionalAttribute("booktype"));
                }
                home->bookArray.push_back(std::move(item));
            }
        } else if (type == "1") {
            // Book lists come as "Bookitem" children, not "Book", though their id is still in
            // "bid" and their "number" also goes into the size.
            for (const xml::Element& list : element.children("Bookitem")) {
                auto item = std::make_shared<Item>();
                item->setItemId(list.optionalAttribute("bid"));
                item->setItemTitle(list.optionalAttribute("title"));
                item->setDescription(list.optionalAttribute("description"));
                item->setSize(list.optionalAttribute("number"));
                home->bookArray.push_back(std::move(item));
            }
        }
        // Outside the branches, so a section of unknown type is added too, with an empty
        // bookArray, and positions match the reply.
        books_.push_back(std::move(home));
    }
}
