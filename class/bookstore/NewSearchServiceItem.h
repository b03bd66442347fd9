#pragma once
// One entry of the hot list or of a search result: a book by name, an author, or a book by tag. Each
// reply fills its own fields.
#include <optional>
#include <string>

#include "foundation/Object.h"

class NewSearchServiceItem : public fnd::Object {
public:
    // The hot list.
    std::optional<std::string> bookDescription;
    std::optional<std::string> bookName;
    std::optional<std::string> bookType;
    std::optional<std::string> hastag;
    // Books by name.
    std::optional<std::string> authorName;
    std::optional<std::string> src;
    std::optional<std::string> status;
    std::optional<std::string> bookDescription2;
    std::optional<std::string> bookId;
    std::optional<std::string> bookName2;
    std::optional<std::string> bookType2;
    std::optional<std::string> imageUrl;
    // Authors.
    std::optional<std::string> authorId;
    std::optional<std::string> authorName3;
    std::optional<std::string> worksNum;
    std::optional<std::string> bookName3;
    // Books by tag.
    std::optional<std::string> src4;
    std::optional<std::string> status4;
    std::optional<std::string> bookId4;
    std::optional<std::string> bookName4;
    std::optional<std::string> tags;
    std::optional<std::string> type;
    std::optional<std::string> authorName4;
    std::optional<std::string> des4;
    std::optional<std::string> imageUrl4;

    std::string className() const override { return "NewSearchServiceItem"; }
};
