#pragma once
// One in-chapter bookmark (tag): a marked place inside a chapter's text.
#include <optional>
#include <string>

#include "foundation/Object.h"

class BookTagInfo : public fnd::Object {
public:
    using Text = std::optional<std::string>;

    std::string className() const override { return "BookTagInfo"; }

    Text bookid;
    Text bookname;
    Text chapterid;
    Text chaptername;
    Text createtime;
    // 1 online, 2 package.
    int type = 0;
    Text bagid;        // package only
    Text chapterfile;  // package only
    // The excerpt shown for the tag.
    Text description;
    // Index of the tagged place in the chapter text, in UTF-16 code units.
    int wordindex = 0;
};
