#pragma once
// One book of a category list page.
#include <optional>
#include <string>

#include "foundation/Object.h"

class SortItem : public fnd::Object {
public:
    std::optional<std::string> booName;
    std::optional<std::string> artist;
    std::optional<std::string> imgUrl;
    std::optional<std::string> type;
    std::optional<std::string> bookId;
    std::optional<std::string> bookDescribe;
    // Popularity, 0 to 10.
    std::optional<std::string> renQi;
    // Length in characters.
    std::optional<std::string> wordCount;

    std::string className() const override { return "SortItem"; }
};
