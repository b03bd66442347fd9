#pragma once
// A row of the category table: a main category (name and id) or a child category (name and id).
#include <optional>
#include <string>

#include "foundation/Object.h"

class MainAndChildCategoryItem : public fnd::Object {
public:
    std::optional<std::string> mainCategoryName;
    std::optional<std::string> mainCategoryCid;
    std::optional<std::string> childCategoryName;
    std::optional<std::string> childCategoryCid;

    std::string className() const override { return "MainAndChildCategoryItem"; }
};
