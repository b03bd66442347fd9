/*
 * Builds reading-history records of two kinds. Both factories hand the shared values to record(),
 * which makes the item and sets its type, and then add what belongs to their own kind. The values
 * are stored as given, without checks, and the fields of the other kind stay absent.
 */
#include "store/bookMarkItem.h"

#include "service/BreadcrumbScope.h"

namespace {

using Text = bookMarkItem::Text;

// The fields both kinds of record carry.
std::shared_ptr<bookMarkItem> record(int type, const Text& bookid, const Text& bookname,
                                     const Text& chapterid, const Text& chaptername, int chapterNumber,
                                     const Text& createtime, int isupdate, const Text& author, int param1,
                                     int param2) {
    auto item = std::make_shared<bookMarkItem>();
    item->bookid = bookid;
    item->bookname = bookname;
    item->chapterid = chapterid;
    item->chaptername = chaptername;
    item->chapternumber = chapterNumber;
    item->type = type;
    item->createtime = createtime;
    item->isupdate = isupdate;
    item->author = author;
    item->param1 = param1;
    item->param2 = param2;
    return item;
}

}  // namespace

std::shared_ptr<bookMarkItem> bookMarkItem::
    oneOnlineBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndImgurlAndProgressAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        int chapterNumber, const Text& createtime, int isupdate, const Text& author, const Text& imgurl,
        const Text& progress, int param1, int param2, const std::string& fromFunc) {
    // It needs a name: an unnamed temporary would end with this statement instead of lasting until
    // the record is returned.
    BreadcrumbScope breadcrumb("bookMarkItem_oneOnline", fromFunc);
    // Neighbouring arguments share a type, so a swapped pair, such as param1 and param2, would
    // still compile. Keep the order the same as in record().
    auto item = record(1, bookid, bookname, chapterid, chaptername, chapterNumber, createtime, isupdate,
                       author, param1, param2);
    // An absent text stays absent here and is not turned into an empty one.
    item->imgurl = imgurl;
    item->progress = progress;
    return item;
}

std::shared_ptr<bookMarkItem> bookMarkItem::
    oneLocalBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndBagidAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        int chapterNumber, const Text& createtime, int isupdate, const Text& author, const Text& bagid,
        int param1, int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("bookMarkItem_oneLocal", fromFunc);
    // imgurl and progress are not set for type 2 and keep their default of no value.
    auto item = record(2, bookid, bookname, chapterid, chaptername, chapterNumber, createtime, isupdate,
                       author, param1, param2);
    item->bagid = bagid;
    return item;
}
