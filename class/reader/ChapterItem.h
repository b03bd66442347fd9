#pragma once
// One chapter read from a downloaded package. A caller takes it as found when chapterid and
// chapterContent are both non-empty; after a previous- or next-chapter read it looks at state first.
#include <string>

#include "foundation/Object.h"

class ChapterItem : public fnd::Object {
public:
    // Outcomes of a previous- or next-chapter read.
    static constexpr int kFound = 0;
    // The neighbouring package has a store row but is not downloaded, cannot be opened or has no chapter.
    static constexpr int kNeighbourNotUsable = 1;
    // The neighbouring package has no store row (or one without a book id).
    static constexpr int kNoNeighbour = 2;

    const std::string& bookName() const { return bookName_; }
    void setBookName(std::string value) { bookName_ = std::move(value); }
    const std::string& chapterid() const { return chapterid_; }
    void setChapterid(std::string value) { chapterid_ = std::move(value); }
    const std::string& chapterName() const { return chapterName_; }
    void setChapterName(std::string value) { chapterName_ = std::move(value); }
    const std::string& chapterContent() const { return chapterContent_; }
    void setChapterContent(std::string value) { chapterContent_ = std::move(value); }
    // Empty at the book's first chapter.
    const std::string& preChapterid() const { return preChapterid_; }
    void setPreChapterid(std::string value) { preChapterid_ = std::move(value); }
    // Empty at the book's last chapter.
    const std::string& nextChpaterid() const { return nextChpaterid_; }
    void setNextChpaterid(std::string value) { nextChpaterid_ = std::move(value); }
    // The package that holds the chapter.
    const std::string& bagid() const { return bagid_; }
    void setBagid(std::string value) { bagid_ = std::move(value); }
    // The chapter's file name inside that package.
    const std::string& chapterfile() const { return chapterfile_; }
    void setChapterfile(std::string value) { chapterfile_ = std::move(value); }
    int state() const { return state_; }
    void setState(int value) { state_ = value; }

    std::string className() const override { return "ChapterItem"; }

private:
    std::string bookName_;
    std::string chapterid_;
    std::string chapterName_;
    std::string chapterContent_;
    std::string preChapterid_;
    std::string nextChpaterid_;
    std::string bagid_;
    std::string chapterfile_;
    int state_ = kFound;
};
