#pragma once
// One reading-history row: where reading of a book stopped, online (type 1) or in a downloaded
// package (type 2).
#include <memory>
#include <optional>
#include <string>

#include "foundation/Object.h"

class bookMarkItem : public fnd::Object {
public:
    using Text = std::optional<std::string>;

    // Records of the two kinds as the history reads build them. fromFunc is the caller's breadcrumb
    // name, which the caller gets back when the record is made.
    static std::shared_ptr<bookMarkItem>
    oneOnlineBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndImgurlAndProgressAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        int chapterNumber, const Text& createtime, int isupdate, const Text& author, const Text& imgurl,
        const Text& progress, int param1, int param2, const std::string& fromFunc);
    static std::shared_ptr<bookMarkItem>
    oneLocalBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndBagidAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        int chapterNumber, const Text& createtime, int isupdate, const Text& author, const Text& bagid,
        int param1, int param2, const std::string& fromFunc);

    std::string className() const override { return "bookMarkItem"; }

    Text bookid;
    Text bookname;
    // Online: the chapter id; package: the chapter's file name inside the package.
    Text chapterid;
    Text chaptername;
    int chapternumber = 0;
    // 1 online, 2 package.
    int type = 0;
    // Seconds since 1970, "%.2f".
    Text createtime;
    int isupdate = 0;
    Text author;
    Text imgurl;    // online only
    Text progress;  // online only
    Text bagid;     // package only
    // The reading position, kept for the reading screen unchanged.
    int param1 = 0;
    int param2 = 0;
};
