/*
 * Holds the text fields of a package's cover behind plain getters and setters;
 * ReadLocalService::getBagOfBookidAndBagidAndCharpt creates one and fills it field by field.
 */
#pragma once
// The cover record of a downloaded package, read from its "bookcover.xml".
#include <string>

#include "foundation/Object.h"

class BagItem : public fnd::Object {
public:
    const std::string& bookId() const { return bookId_; }
    void setBookId(std::string value) { bookId_ = std::move(value); }
    const std::string& bookName() const { return bookName_; }
    void setBookName(std::string value) { bookName_ = std::move(value); }
    const std::string& authorId() const { return authorId_; }
    void setAuthorId(std::string value) { authorId_ = std::move(value); }
    const std::string& authorName() const { return authorName_; }
    void setAuthorName(std::string value) { authorName_ = std::move(value); }
    const std::string& groom() const { return groom_; }
    void setGroom(std::string value) { groom_ = std::move(value); }
    const std::string& description() const { return description_; }
    void setDescription(std::string value) { description_ = std::move(value); }
    const std::string& NickName() const { return NickName_; }
    void setNickName(std::string value) { NickName_ = std::move(value); }

    std::string className() const override { return "BagItem"; }

private:
    // An element the cover file lacks leaves its field empty, so a missing value and an empty one
    // look the same here. The getters return references into these strings, so a caller that
    // outlives the item or sets the field again must take a copy first.
    std::string bookId_;
    std::string bookName_;
    std::string authorId_;
    std::string authorName_;
    std::string groom_;
    std::string description_;
    std::string NickName_;
};
