#pragma once
// The chapter request "bc_showchapter.php" on the host of role 0. The reading screen keeps one of
// these for all its chapters, so a reply that lacks an element leaves the previous chapter's value.
//
//     chapter_ = ReadOnLineService::initWithFrom(jumpFrom);
//     chapter_->setDelegate(weakAs<ServiceDelegate>());
//     chapter_->getContentOfBookidAndChapterIdFromFunc(bookId, chapterId, "TurnPageViewController");
//
// On serviceFinished(0) the owner reads chapter(), or keeps a copy of it; its ChapterContent is already
// decoded, with "<br>" or "<br/>" marking line breaks.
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
    // The chapter as this service's replies have told it. A field keeps its value and its presence from
    // earlier replies when a later one lacks it; presentFields says which fields some reply carried.
    const ServiceItem& chapter() const { return chapter_; }
    // Whether the latest reply was a chapter: XML with a root element and a chapter text that decodes
    // to something. Not XML, cut short, or without text is not a chapter, however it ended.
    bool lastReplyWasChapter() const { return lastReplyWasChapter_; }

    std::string className() const override { return "ReadOnLineService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    ServiceItem chapter_;
    bool lastReplyWasChapter_ = false;
    int _jumpFrom = 0;
};
