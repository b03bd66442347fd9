#pragma once
// One book list from "bc_yelist.php?act=info": its name, description, size and its books, each with
// the list's review of it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "service/ServiceBase.h"

class DetailBookItem : public fnd::Object {
public:
    std::optional<std::string> bookId, bookName, artist, imgurl, bookDescribe, bookType, typeName, groom,
        authorName;
    std::string className() const override { return "DetailBookItem"; }
};

class DetailBookListService : public ServiceBase {
public:
    DetailBookListService();

    void getData(const std::string& listId);
    // A reply without a root element gives an empty list and no list values.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

    std::vector<std::shared_ptr<DetailBookItem>> detailList;
    std::optional<std::string> scblItemDescribe, name, number;
    // Whether the last reply was XML; the book-list screen shows any other reply as a failed request.
    bool replyParsed = false;

    std::string className() const override { return "DetailBookListService"; }
};
