#pragma once
// One reader's comment on a book, as the comment list shows it.
#include <optional>
#include <string>

#include "foundation/Object.h"

class MoreCommentItem : public fnd::Object {
public:
    std::optional<std::string> bbsIdUserName;
    std::optional<std::string> bbsContent;
    // Seconds since 1970 as decimal text (a fraction in the editor's local copy).
    std::optional<std::string> bbsTime;
    // The comment's id, the anchor of the next page.
    std::optional<std::string> bbsId;

    std::string className() const override { return "MoreCommentItem"; }
};
