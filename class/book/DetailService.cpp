/*
 * Sends the cover request for one book and copies the elements of the reply into text fields and
 * three item lists. The reply may hold several Book elements side by side; they are read in order
 * into the same fields, so a later one overwrites what an earlier one set. Nothing is cleared at
 * the start of a reply except the flag that tells whether it spoke of a book, so the fields should
 * be trusted for a new reply only when that flag is set.
 */
#include "book/DetailService.h"

#include "foundation/Defaults.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

namespace {

// Assigns only when the child exists, and this test is what lets a field keep its earlier value.
// An element that is present but empty still overwrites it.
void readText(const xml::Element& parent, const char* name, std::optional<std::string>& into) {
    if (auto child = parent.child(name)) into = child.text();
}

}  // namespace

DetailService::DetailService() {
    setHandle(kHandle);
}

void DetailService::getDataWhere(const std::string& bookId, const std::optional<std::string>& where) {
    auto& defaults = fnd::Defaults::standard();
    std::string user = defaults.stringForKey("userid").value_or("");
    // A missing user id and a stored empty one both go out as this number, so the request has a
    // user_id either way.
    if (user.empty()) user = "8000000";
    // Only a missing session becomes the text "(null)"; a stored empty one is sent empty.
    const std::string session = defaults.stringForKey("session").value_or("(null)");
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) + "/reader/bc_cover.php",
                  QueryParams()
                      .add("bookId", bookId)
                      .add("fr_cover_type", where.value_or("(null)"))
                      .add("user_id", user)
                      .add("session", session)
                      .add("bbs", "pinglun")
                      .add("bbs_num", "8")
                      .add("bbs_rand_num", "1")
                      .add("lastchaps", "1")
                      .add("ItemCount", "3")
                      .add("keyword", "keyword"));
    sendPost();
}

ServiceBase::ReplyForm DetailService::replyForm() const {
    return {"Book", {}, {}};
}

void DetailService::parseReply(const xml::Element& root) {
    // Reset before the root is tested, so a reply without a root reads as failed even if the one
    // before it succeeded.
    replyRead_ = false;
    if (!root) return;
    for (xml::Element book = root; book; book = book.nextSibling("Book")) {
        // One Book with a name or an id is enough; later ones without either do not take the flag
        // back.
        if (book.child("BookName") || book.child("BookId")) replyRead_ = true;
        readText(book, "BookName", bookName);
        readText(book, "NickName", category);
        readText(book, "Hide", isHide);
        readText(book, "BookType", state);
        readText(book, "ImageExists", imgUrl);
        readText(book, "Author", autnor);
        readText(book, "Size", wordCount);
        readText(book, "UpdateTime", upDataTime);
        readText(book, "Description", descri);
        readText(book, "Groom", renQi);
        readText(book, "AuthorId", authorId);
        readText(book, "BookId", theBookId);
        readText(book, "ChapteridFirst", chapterFirst);
        readText(book, "bbsTotalCount", bbsTotalCount);
        readText(book, "bbsTotalCountItem", bbsTotalCountItem);
        readText(book, "bookTag", bookTag);
        readText(book, "isSee", isSee);
        readText(book, "myscore", myscore);
        readText(book, "popularity", thePopularity);
        readText(book, "Subscription", subscription);
        // Unlike the fields read by readText, this one, collection and colId are assigned for each
        // Book. With two Books of which only the first has a collection element, the second sets
        // it back to "0".
        subscriptionId = book.child("SubscriptionId") ? book.child("SubscriptionId").text() : std::string();
        readText(book, "SearchUrl", searchUrl);
        collection = book.child("collection") ? book.child("collection").text() : std::string("0");
        colId = book.child("ColId") ? book.child("ColId").text() : std::string();

        for (const xml::Element& list : book.children("LastedChapters")) {
            // Cleared for each LastedChapters element, so the last such element decides the list
            // and an empty one empties it. Without the element the chapters of an earlier reply
            // stay. The keyword and comment lists below work the same way.
            chapter.clear();
            for (const xml::Element& one : list.children("Chapter")) {
                auto item = std::make_shared<Detailtem>();
                item->chapterTitle = one.optionalAttribute("chaptertitle");
                item->chapterId = one.optionalAttribute("chapterid");
                item->newChapterIndex = one.optionalAttribute("chapterindex");
                chapter.push_back(std::move(item));
            }
        }
        for (const xml::Element& list : book.children("KeyWords")) {
            keyWordArr.clear();
            for (const xml::Element& one : list.children("KeyWord")) {
                auto item = std::make_shared<Detailtem>();
                item->keyWordId = one.optionalAttribute("KeyWordId");
                item->keyWordName = one.optionalAttribute("KeyWordName");
                keyWordArr.push_back(std::move(item));
            }
        }
        // The comment total is taken from the first BbsInfos only, while bbsList ends up with the
        // rows of the last. Without a BbsInfos the total is left alone.
        if (auto first = book.child("BbsInfos")) allbbsCount = first.optionalAttribute("ItemCount_sum");
        for (const xml::Element& list : book.children("BbsInfos")) {
            bbsList.clear();
            for (const xml::Element& one : list.children("Bbs")) {
                auto item = std::make_shared<Detailtem>();
                item->bbsId = one.optionalAttribute("BbsId");
                item->bbsIdUserName = one.optionalAttribute("BbsIdUserName");
                item->bbsIdUserId = one.optionalAttribute("BbsIdUserId");
                item->bbsContent = one.optionalAttribute("BbsContent");
                item->bbsTime = one.optionalAttribute("BbsTime");
                item->bbsSrc = one.optionalAttribute("BbsSrc");
                bbsList.push_back(std::move(item));
            }
        }
    }
}
