#pragma once
// One catalogue row: a chapter, a volume, or an entry of a package's table of contents.
#include <string>

#include "foundation/Object.h"

class DirectoryItem : public fnd::Object {
public:
    DirectoryItem() = default;
    DirectoryItem(std::string chapterId, std::string bookChapter)
        : chapterId_(std::move(chapterId)), bookChapter_(std::move(bookChapter)) {}

    // A chapter id, a volume's number, or a chapter file name inside a package.
    const std::string& chapterId() const { return chapterId_; }
    void setChapterId(std::string value) { chapterId_ = std::move(value); }
    // The text shown for the row.
    const std::string& bookChapter() const { return bookChapter_; }
    void setBookChapter(std::string value) { bookChapter_ = std::move(value); }

    std::string className() const override { return "DirectoryItem"; }

private:
    std::string chapterId_;
    std::string bookChapter_;
};
