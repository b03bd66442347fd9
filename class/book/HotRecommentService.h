#pragma once
// The comment wall's batch: "comment/bc_reader_comment_wall.php", the comments of all readers posted
// after a start time, one "Comment" element each.
#include <memory>
#include <string>
#include <vector>

#include "book/HotRecommentItem.h"
#include "service/ServiceBase.h"

class HotRecommentService : public ServiceBase {
public:
    static constexpr int kHandle = 0;

    HotRecommentService();

    void getDataPageSize(const std::string& startTime, const std::string& pageSize);
    // Every reply starts from an empty list, so a reply that is not XML adds nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::vector<std::shared_ptr<HotRecommentItem>> hotRecommentArr;
    // Whether the last reply was XML; the wall takes any other reply as a failed request.
    bool replyParsed = false;

    std::string className() const override { return "HotRecommentService"; }
};
