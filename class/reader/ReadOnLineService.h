#pragma once
// The chapter request "bc_showchapter.php" on the host of role 0. The reading screen keeps one of
// these for all its chapters, so a reply that lacks an element leaves the previous chapter's value.
//
//     chapter_ = ReadOnLineService::initWithFrom(jumpFrom);
//     chapter_->setDelegate(weakAs<ServiceDelegate>());
//     chapter_->getContentOfBookidAndChapterIdFromFunc(bookId, chapterId, "TurnPageViewController");
//
// On serviceFinished(0) the owner reads the fields; ChapterContent is already decoded, with "<br>" or
// "<br/>" marking line breaks.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "reader/ServiceItem.h"
#include "service/ServiceBase.h"

class ReadOnLineService : public ServiceBase {
public:
    // The entry kind is sent as "fr_read_type" with the first request only, when it is 1 or more.
    explicit ReadOnLineService(int from = 0) : _jumpFrom(from) {}
    static std::shared_ptr<ReadOnLineService> initWithFrom(int from);

    void getContentOfBookidAndChapterIdFromFunc(const std::string& bookid, const std::string& chapterId,
                                                const std::string& fromFunc);

    // The chapter text arrives as Base64 of its UTF-8 bytes with ROT13 applied to the letters.
    static std::string ROT13(std::string_view text);
    // Decodes the run of Base64 characters at the start of the text; nothing when the bytes before the
    // first zero byte are not UTF-8.
    static std::optional<std::string> base64(std::string_view text);
    // Both steps; "" when the text cannot be decoded.
    static std::string decodeChapterContent(std::string_view text);

    int jumpFrom() const { return _jumpFrom; }
    const std::string& ChapterZid() const { return ChapterZid_; }
    const std::string& ChapterVid() const { return ChapterVid_; }
    const std::string& ChapterId() const { return ChapterId_; }
    const std::string& Percent() const { return Percent_; }
    const std::string& Author() const { return Author_; }
    const std::string& ChapterName() const { return ChapterName_; }
    const std::string& BookId() const { return BookId_; }
    const std::string& BookName() const { return BookName_; }
    const std::string& PreChapterId() const { return PreChapterId_; }
    const std::string& NextChapterId() const { return NextChapterId_; }
    const std::string& NumChapter() const { return NumChapter_; }
    const std::string& ImageUrl() const { return ImageUrl_; }
    const std::string& ChapterContent() const { return ChapterContent_; }
    const std::string& isread() const { return isread_; }
    // Which fields some reply of this service carried (bits of chapterFieldBit); a field keeps its value
    // and its presence from earlier replies when a later one lacks it.
    unsigned presentFields() const { return present_; }
    // Whether the latest reply was a chapter: XML with a root element and a chapter text that decodes
    // to something. Not XML, cut short, or without text is not a chapter, however it ended.
    bool lastReplyWasChapter() const { return lastReplyWasChapter_; }

    std::string className() const override { return "ReadOnLineService"; }

protected:
    void parseXML(const std::string& text) override;

private:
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
    std::string ChapterContent_;
    std::string isread_;
    unsigned present_ = 0;
    bool lastReplyWasChapter_ = false;
    int _jumpFrom = 0;
};
