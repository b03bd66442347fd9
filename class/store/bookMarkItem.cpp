#include "store/bookMarkItem.h"

#include "service/BreadcrumbScope.h"

std::shared_ptr<bookMarkItem> bookMarkItem::
    oneOnlineBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndImgurlAndProgressAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        int chapterNumber, const Text& createtime, int isupdate, const Text& author, const Text& imgurl,
        const Text& progress, int param1, int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("bookMarkItem_oneOnline", fromFunc);
    auto item = std::make_shared<bookMarkItem>();
    item->bookid = bookid;
    item->bookname = bookname;
    item->chapterid = chapterid;
    item->chaptername = chaptername;
    item->chapternumber = chapterNumber;
    item->type = 1;
    item->createtime = createtime;
    item->isupdate = isupdate;
    item->author = author;
    item->imgurl = imgurl;
    item->progress = progress;
    item->param1 = param1;
    item->param2 = param2;
    return item;
}

std::shared_ptr<bookMarkItem> bookMarkItem::
    oneLocalBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndBagidAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        int chapterNumber, const Text& createtime, int isupdate, const Text& author, const Text& bagid,
        int param1, int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("bookMarkItem_oneLocal", fromFunc);
    auto item = std::make_shared<bookMarkItem>();
    item->bookid = bookid;
    item->bookname = bookname;
    item->chapterid = chapterid;
    item->chaptername = chaptername;
    item->chapternumber = chapterNumber;
    item->type = 2;
    item->createtime = createtime;
    item->isupdate = isupdate;
    item->author = author;
    item->bagid = bagid;
    item->param1 = param1;
    item->param2 = param2;
    return item;
}
