#pragma once
// One book's group of shelf rows: the history bookmarks or the package rows of the same book, in the
// order the store lists them.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Object.h"

class BookShelfItem : public fnd::Object {
public:
    std::string className() const override { return "BookShelfItem"; }

    std::string bookId;
    std::string bookName;
    std::string bagId;
    std::vector<std::shared_ptr<fnd::Object>> data;
};
