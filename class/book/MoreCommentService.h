#pragma once
// A page of a book's comments from "bc_bbs.php?bbs=see": the comments in reply order and the book's
// total number of comments.
//
//     service->getDataPagesizeBbsidBbs_rand_num(bookId, "40", "", "1");  // serviceFinished(1)
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/MoreCommentItem.h"
#include "service/ServiceBase.h"

class MoreCommentService : public ServiceBase {
public:
    static constexpr int kHandle = 1;

    MoreCommentService();

    // The page after the anchor comment (an empty anchor: the page by number); each value is escaped.
    void getDataPagesizeBbsidBbs_rand_num(const std::string& bookId, const std::string& pageSize,
                                          const std::string& bbsid, const std::string& page);
    // Every reply starts from an empty list: one that is not XML adds nothing. totalCount is the last
    // "BbsInfos" element's "BbsSum" and stays as it was when the reply holds no "BbsInfos".
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::vector<std::shared_ptr<MoreCommentItem>> commentList;
    std::optional<std::string> totalCount;
    // Whether the last reply was XML; the list shows any other reply as a failed request.
    bool replyParsed = false;

    std::string className() const override { return "MoreCommentService"; }
};
