#pragma once
// One work or one author, as the author's-works call and the book and author searches give them; each
// reply fills its own fields.
#include <optional>
#include <string>

#include "foundation/Object.h"

class AuthorItem : public fnd::Object {
public:
    std::optional<std::string> imgUrl;
    std::optional<std::string> bookName;
    std::optional<std::string> state;
    std::optional<std::string> leibie;
    std::optional<std::string> authorName;
    std::optional<std::string> booktype;
    std::optional<std::string> bookId;
    std::optional<std::string> description;
    std::optional<std::string> authorImgUrl;
    std::optional<std::string> theAuthorName;
    std::optional<std::string> representBook;
    std::optional<std::string> bookCount;
    std::optional<std::string> authorId;
    std::optional<std::string> authorGroom;
    std::optional<std::string> authorWordCount;
    // The work's source id; "160" is the system's own library.
    std::optional<std::string> src;

    std::string className() const override { return "AuthorItem"; }
};
