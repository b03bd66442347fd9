#pragma once
// Collecting books on the server: collect, remove a collection entry, and list the collection.
// which() names the last request made. A collect or remove reply without "code" clears the result.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceBase.h"
#include "util/Item.h"

class CollectionService : public ServiceBase {
public:
    static constexpr int kHandle = 15;
    enum Which { kCollect = 0, kRemove = 1, kList = 2 };

    CollectionService();

    void collectionWithBookid(const std::string& bookId);
    void cancleCollectionwithColId(const std::string& colId);
    void getAllCollections();

    int which() const { return which_; }
    void setWhich(int which) { which_ = which; }
    std::vector<std::shared_ptr<Item>>& dataArray() { return dataArray_; }
    const std::optional<std::string>& addResult() const { return addResult_; }
    void setAddResult(std::optional<std::string> value) { addResult_ = std::move(value); }
    const std::optional<std::string>& delResult() const { return delResult_; }
    void setDelResult(std::optional<std::string> value) { delResult_ = std::move(value); }
    const std::optional<std::string>& colid() const { return colid_; }
    void setColid(std::optional<std::string> value) { colid_ = std::move(value); }

    // Reads a reply by which(); a text without a root element changes nothing.
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;
    // Whether the last reply was an XML document; the owners take any other as a failed call.
    bool replyParsed() const { return replyParsed_; }

    std::string className() const override { return "CollectionService"; }

private:
    void send(int which, const QueryParams& query);

    int which_ = 0;
    std::vector<std::shared_ptr<Item>> dataArray_;
    std::optional<std::string> addResult_;
    std::optional<std::string> delResult_;
    std::optional<std::string> colid_;
    bool replyParsed_ = false;
};
