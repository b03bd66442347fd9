#pragma once
// One latest chapter, keyword or comment of the cover reply. Each kind fills its own fields; the
// book-list and recommended-book fields belong to the record but no reply fills them.
#include <optional>
#include <string>

#include "foundation/Object.h"

class Detailtem : public fnd::Object {
public:
    using Text = std::optional<std::string>;
    Text chapterTitle, chapterId;
    Text scblItemName, scblItemDescribe, scblItmeId, scblItemCount;
    Text bbsId, bbsIdUserName, bbsIdUserId, bbsContent, bbsTime, bbsSrc;
    Text onlineRecoBookId, onlineRecoBookName, onlineRecoBookDescribe, onlineRecoImgUrl;
    Text keyWordId, keyWordName;
    Text newChapterIndex;

    std::string className() const override { return "Detailtem"; }
};
