#pragma once
// One comment on the comment wall. The book id stays text, so ids with leading zeros or beyond the
// range of an int open the right book.
#include <optional>
#include <string>

#include "foundation/Object.h"

class HotRecommentItem : public fnd::Object {
public:
    std::optional<std::string> bookId, bookName, userName, userId, content;
    // Seconds since 1970 as decimal text; also where the next fetch starts.
    std::optional<std::string> time;

    std::string className() const override { return "HotRecommentItem"; }
};
