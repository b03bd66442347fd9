#pragma once
// One recommendation element of the home reply: the banner ("2"), a section of books ("0") or a
// section of book lists ("1"); any other type gives a section without rows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "util/Item.h"

class HomeItem : public fnd::Object {
public:
    std::optional<std::string> type;
    std::optional<std::string> typeName;
    std::vector<std::shared_ptr<Item>> bookArray;

    std::string className() const override { return "HomeItem"; }
};
