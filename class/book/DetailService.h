#pragma once
// The cover request "bc_cover.php": everything the cover page shows of a book in one reply (name,
// author, state, picture, synopsis, rating, update time, first chapter, latest chapters, keywords,
// newest comments, and the reader's follow and collect state).
//
//     service_ = std::make_shared<DetailService>();
//     service_->setDelegate(weakAs<ServiceDelegate>());
//     service_->getDataWhere(bookId, fromeWhere);
//
// and read the fields in serviceFinished(3). Missing elements keep earlier values, except the follow
// id, the collect flag and the collection id, which fall back to "", "0" and "".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/Detailtem.h"
#include "service/ServiceBase.h"

class DetailService : public ServiceBase {
public:
    using Text = std::optional<std::string>;
    using Items = std::vector<std::shared_ptr<Detailtem>>;
    static constexpr int kHandle = 3;

    DetailService();

    // An unset opener code is sent as "(null)"; values go into the query as they are.
    void getDataWhere(const std::string& bookId, const std::optional<std::string>& where);
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply spoke of a book (its name or its id): one that is not XML, or holds neither,
    // is a failure for the page rather than a book without data.
    bool replyRead() const { return replyRead_; }

    Items chapter, bbsList, keyWordArr;
    Text bookName, descri, state, imgUrl, autnor, wordCount, upDataTime, category, renQi, authorId, theBookId,
        chapterFirst, allShuDanCount, allbbsCount, isHide, searchUrl, bbsTotalCount, bbsTotalCountItem,
        bookTag, isSee, myscore, thePopularity, subscription, subscriptionId, collection, colId;

    std::string className() const override { return "DetailService"; }

private:
    bool replyRead_ = false;
};
