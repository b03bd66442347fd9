#pragma once
// One entry of the keyword request's reply (a book or an author); no screen sends that request.
#include <optional>
#include <string>

#include "foundation/Object.h"

class SearchItem : public fnd::Object {
public:
    std::optional<std::string> keyBookId;
    std::optional<std::string> keyBookName;
    std::optional<std::string> keyBookNumber;
    std::optional<std::string> keyAuthorId;
    std::optional<std::string> keyAuthorName;
    std::optional<std::string> keyAuthorBookId;
    std::optional<std::string> keyAuthorBookName;
    std::optional<std::string> keyAuthorNumber;

    std::string className() const override { return "SearchItem"; }
};
