/*
 * Requests one online chapter and turns the XML reply into the fields of a ServiceItem. The
 * request method builds the query and posts it; parseReply later copies the elements it finds into
 * chapter_ and sends the chapter text through ROT13 and then Base64 decoding. Since chapter_
 * carries over from reply to reply, lastReplyWasChapter_ is what tells whether the newest one
 * brought usable text.
 */
#include "reader/ReadOnLineService.h"

#include <utility>

#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "service/BreadcrumbScope.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

namespace {

// The value of a Base64 character, or -1 outside the alphabet.
int base64Value(char c) {
    // The ranges follow one another, so 'a' gives 26 and '0' gives 52. The padding character '='
    // gives -1 and so ends the run that base64 decodes.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::shared_ptr<ReadOnLineService> ReadOnLineService::initWithFrom(int from) {
    return std::make_shared<ReadOnLineService>(from);
}

void ReadOnLineService::getContentOfBookidAndChapterIdFromFunc(const std::string& bookid,
                                                               const std::string& chapterId,
                                                               const std::string& fromFunc) {
    BreadcrumbScope mark("ReadOnLineService_getContent", fromFunc);
    const std::string userid = fnd::Defaults::standard().stringForKey("userid").value_or("8000000");
    QueryParams query;
    query.add("bookId", bookid).add("chapterid", chapterId).add("tag", "np");
    if (_jumpFrom >= 1) {
        query.add("PageSize", "4000").add("encrypt", "1").add("fr_read_type", std::to_string(_jumpFrom));
        // The entry kind is used up when the request is built, not when it succeeds, so a repeat
        // after a failure goes out without it.
        _jumpFrom = -1;
    } else {
        query.add("encrypt", "1").add("PageSize", "4000");
    }
    query.add("user_id", userid);
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) + "/reader/bc_showchapter.php", query);
    sendPost();
}

ServiceBase::ReplyForm ReadOnLineService::replyForm() const {
    return {"Chapter", {}, {}};
}

void ReadOnLineService::parseReply(const xml::Element& root) {
    // Cleared before the root check, so a reply without a root leaves chapter_ untouched but still
    // reports false.
    lastReplyWasChapter_ = false;
    if (!root) return;
    chapter_.setIsread(root.attribute("isread"));
    // Each element the reply carries replaces the field and marks it present; the others stay.
    using Setter = void (ServiceItem::*)(std::string);
    // ChapterContent is handled apart from this table because its text must be decoded before it
    // is stored.
    const std::pair<const char*, Setter> fields[] = {
        {"ChapterZid", &ServiceItem::setChapterZid},
        {"ChapterVid", &ServiceItem::setChapterVid},
        {"ChapterId", &ServiceItem::setChapterId},
        {"Percent", &ServiceItem::setPercent},
        {"Author", &ServiceItem::setAuthor},
        {"ChapterName", &ServiceItem::setChapterName},
        {"BookId", &ServiceItem::setBookId},
        {"BookName", &ServiceItem::setBookName},
        {"PreChapterId", &ServiceItem::setPreChapterId},
        {"NextChapterId", &ServiceItem::setNextChapterId},
        {"NumChapter", &ServiceItem::setNumChapter},
        {"ImageUrl", &ServiceItem::setImageUrl},
    };
    for (const auto& [name, set] : fields) {
        if (const xml::Element child = root.child(name)) (chapter_.*set)(child.text());
    }
    if (const xml::Element content = root.child("ChapterContent")) {
        // Text that fails to decode is stored as "", replacing the previous chapter's text, and
        // the flag stays false.
        chapter_.setChapterContent(decodeChapterContent(content.text()));
        lastReplyWasChapter_ = !chapter_.ChapterContent().empty();
    }
}

std::string ReadOnLineService::ROT13(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            // 'N' is 13, and 13 + 13 wraps to 0, giving 'A'; a second pass therefore restores the
            // text.
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        }
    }
    return out;
}

std::optional<std::string> ReadOnLineService::base64(std::string_view text) {
    size_t run = 0;
    while (run < text.size() && base64Value(text[run]) >= 0) ++run;
    std::string bytes;
    bytes.reserve(run / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < run; ++i) {
        // Each character adds six bits, so four make three bytes: "TWFu" is 19, 22, 5, 46 and
        // gives "Man".
        group = group << 6 | static_cast<uint32_t>(base64Value(text[i]));
        if (++count == 4) {
            bytes += static_cast<char>(group >> 16 & 0xff);
            bytes += static_cast<char>(group >> 8 & 0xff);
            bytes += static_cast<char>(group & 0xff);
            group = 0;
            count = 0;
        }
    }
    // Two left-over characters hold 12 bits, of which the low 4 are padding: "TQ" gives "M". Three
    // hold 18 bits with 2 of padding. A single one holds too few bits for a byte and is dropped.
    if (count == 2) {
        bytes += static_cast<char>(group >> 4 & 0xff);
    } else if (count == 3) {
        bytes += static_cast<char>(group >> 10 & 0xff);
        bytes += static_cast<char>(group >> 2 & 0xff);
    }
    // Without a zero byte find returns npos, the largest size_t, so the size stays. Cutting before
    // the UTF-8 check keeps bytes after the zero from failing it.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    const codec::CleanResult clean = codec::cleanUTF8(bytes);
    if (clean.droppedBytes != 0) return std::nullopt;
    return bytes;
}

std::string ReadOnLineService::decodeChapterContent(std::string_view text) {
    // ROT13 must come first, as it changes letters that base64 reads as values: "GJSh" becomes
    // "TWFu", then "Man".
    return base64(ROT13(text)).value_or("");
}
