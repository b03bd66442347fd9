#pragma once
// The keyword-tag calls: the candidate tags of a book ("tag/bc_book_alttag.php", type 1) and saving the
// reader's tags ("tag/bc_book_iwatch.php", type 2, the tags escaped as one query value).
#include <memory>
#include <vector>

#include "service/ServiceBase.h"
#include "util/Item.h"

class TagService : public ServiceBase {
public:
    static constexpr int kHandle = 0;

    TagService();

    void getSelectData(const std::string& bookId);
    void saveTagsTags(const std::string& bookId, const std::string& tags);
    // Every reply starts from no result: type 1 an empty list, type 2 no success.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    int type() const { return type_; }

    std::vector<std::shared_ptr<Item>> tagArray;
    bool sucess = false;
    bool replyParsed = false;

    std::string className() const override { return "TagService"; }

protected:
    // The kind of call whose reply parseXML reads, as the request operations set it.
    void setType(int type) { type_ = type; }

private:
    int type_ = 0;
};
