/*
 * Holds one chapter's values as plain strings, together with a bit mask that records which of them
 * have been set. Each ChapterField enumerator names a bit position, chapterFieldBit turns it into
 * a mask, and the matching setter stores the value and switches that bit on. The mask is what
 * separates a field that was set to an empty string from one that was never set, since both read
 * back as "".
 */
#pragma once
// One online chapter: the chapter service fills one from its replies, and the reading screen keeps a
// copy of it for each chapter it shows or caches; TsBookId is never filled. A field is present once a
// reply carried it (an empty element counts: a book without a cover picture has an empty ImageUrl);
// setting a field makes it present.
#include <string>

#include "foundation/Object.h"

// The reply's fields that may be present or not, one bit each.
enum class ChapterField : unsigned {
    // The values count up from 0 to 13 for isread and serve as bit positions. Inserting or
    // reordering names changes what an existing mask means, and a new field also needs a setter
    // that sets its bit.
    ChapterZid,
    ChapterVid,
    ChapterId,
    Percent,
    Author,
    ChapterName,
    BookId,
    BookName,
    PreChapterId,
    NextChapterId,
    NumChapter,
    ImageUrl,
    ChapterContent,
    isread,
};

// Percent has the value 3, so its mask is 1 << 3 = 8.
constexpr unsigned chapterFieldBit(ChapterField f) {
    return 1u << unsigned(f);
}

class ServiceItem : public fnd::Object {
public:
    // True for a field set to "" as well, so a caller that needs text must also check the value.
    bool has(ChapterField f) const { return (present_ & chapterFieldBit(f)) != 0; }
    unsigned presentFields() const { return present_; }
    // Replaces the whole mask and leaves the strings alone. When an item is filled through the
    // setters and then given a mask, this call must come last, because each setter of a tracked
    // field would switch its bit on again.
    void setPresentFields(unsigned mask) { present_ = mask; }

    // The getters return references into the item, so a later set shows through them; copy the
    // string to keep the old value.
    const std::string& ChapterZid() const { return ChapterZid_; }
    // Takes the string by value and moves it in, so a temporary is not copied. The bit is only
    // ever added: no setter clears one, not even for an empty value.
    void setChapterZid(std::string value) {
        ChapterZid_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::ChapterZid);
    }
    const std::string& ChapterVid() const { return ChapterVid_; }
    void setChapterVid(std::string value) {
        ChapterVid_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::ChapterVid);
    }
    const std::string& ChapterId() const { return ChapterId_; }
    void setChapterId(std::string value) {
        ChapterId_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::ChapterId);
    }
    const std::string& Percent() const { return Percent_; }
    void setPercent(std::string value) {
        Percent_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::Percent);
    }
    const std::string& Author() const { return Author_; }
    void setAuthor(std::string value) {
        Author_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::Author);
    }
    const std::string& ChapterName() const { return ChapterName_; }
    void setChapterName(std::string value) {
        ChapterName_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::ChapterName);
    }
    const std::string& BookId() const { return BookId_; }
    void setBookId(std::string value) {
        BookId_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::BookId);
    }
    const std::string& BookName() const { return BookName_; }
    void setBookName(std::string value) {
        BookName_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::BookName);
    }
    const std::string& PreChapterId() const { return PreChapterId_; }
    void setPreChapterId(std::string value) {
        PreChapterId_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::PreChapterId);
    }
    const std::string& NextChapterId() const { return NextChapterId_; }
    void setNextChapterId(std::string value) {
        NextChapterId_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::NextChapterId);
    }
    const std::string& NumChapter() const { return NumChapter_; }
    void setNumChapter(std::string value) {
        NumChapter_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::NumChapter);
    }
    const std::string& ImageUrl() const { return ImageUrl_; }
    void setImageUrl(std::string value) {
        ImageUrl_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::ImageUrl);
    }
    const std::string& TsBookId() const { return TsBookId_; }
    // Sets no bit, as ChapterField has no entry for this value; has() cannot ask about it.
    void setTsBookId(std::string value) { TsBookId_ = std::move(value); }
    const std::string& ChapterContent() const { return ChapterContent_; }
    // The text is expected already decoded, since nothing here converts it. An empty string still
    // sets the bit, so the bit alone does not mean there is text to show.
    void setChapterContent(std::string value) {
        ChapterContent_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::ChapterContent);
    }
    const std::string& isread() const { return isread_; }
    void setIsread(std::string value) {
        isread_ = std::move(value);
        present_ |= chapterFieldBit(ChapterField::isread);
    }

    std::string className() const override { return "ServiceItem"; }

private:
    // Numbers such as Percent and NumChapter stay text too; nothing here parses or checks them.
    std::string ChapterZid_;
    std::string ChapterVid_;
    std::string ChapterId_;
    std::string Percent_;
    std::string Author_;
    std::string ChapterName_;
    std::string BookId_;
    std::string BookName_;
    std::string PreChapterId_;
    std::string NextChapterId_;
    std::string NumChapter_;
    std::string ImageUrl_;
    std::string TsBookId_;
    std::string ChapterContent_;
    std::string isread_;
    // Zero means no field has been set yet. The mask has to travel with the strings when an item
    // is rebuilt elsewhere, or empty and missing fields look alike.
    unsigned present_ = 0;
};
