#pragma once
// Posts one comment on a book: "bc_bbs.php?bbs=pinglun" with the comment text and the user id; the
// reply's root attributes "message" and "code" ("1": accepted) are read.
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class SubmitService : public ServiceBase {
public:
    static constexpr int kHandle = 3;

    SubmitService();

    void getDataContentUserName(const std::string& bookId, const std::string& content,
                                const std::string& userId);
    // Every reply starts from no result: one without a root element leaves both unset.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::optional<std::string> result;
    std::optional<std::string> submitCode;

    std::string className() const override { return "SubmitService"; }
};
