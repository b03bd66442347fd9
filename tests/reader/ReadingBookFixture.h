#pragma once
// A fixture book for the reading-screen tests: book 77 with the chapters c1 to c3, served as the
// chapter service's replies, each of thirty one-line paragraphs.
#include <cstdint>
#include <string>

#include "foundation/Defaults.h"
#include "gfx/Unicode.h"
#include "reader/ReadOnLineService.h"
#include "tests/support/FixtureServer.h"

namespace folia::test::readingbook {

constexpr const char* kChapterPath = "/reader/bc_showchapter.php";
constexpr const char* kBook = "77";

inline std::string base64(const std::string& bytes) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

// Thirty one-line paragraphs: three pages of 14, 14 and 2 lines at the default font level.
inline std::string chapterText(int chapter) {
    std::string text;
    for (int line = 1; line <= 30; ++line) {
        if (line > 1) text += "<br>";
        text += "章" + std::to_string(chapter) + "行" + std::to_string(line);
    }
    return text;
}

// Where the line with the given index (from 0) begins in the chapter text, once "<br>" became a newline.
inline int lineStart(int chapter, int index) {
    int start = 0;
    for (int line = 1; line <= index; ++line)
        start +=
            int(gfx::unicode::utf16("章" + std::to_string(chapter) + "行" + std::to_string(line)).size()) + 1;
    return start;
}

inline std::string chapterId(int n) {
    return n >= 1 && n <= 3 ? "c" + std::to_string(n) : "";
}

// Book 77 has the chapters c1, c2 and c3, named "第N章".
inline FixtureReply chapterReply(const FixtureRequest& request) {
    std::string id;
    for (const auto& [k, v] : request.queryFields)
        if (k == "chapterid") id = v;
    const int n = id.size() == 2 && id[0] == 'c' ? id[1] - '0' : 0;
    if (n < 1 || n > 3) return {404, ""};
    const std::string body =
        "<ChapterZid>" + std::to_string(n) + "</ChapterZid><ChapterVid>0</ChapterVid><ChapterId>" + id +
        "</ChapterId><Percent>" + std::to_string(n * 30) + "%</Percent><Author>李白</Author><ChapterName>第" +
        std::to_string(n) + "章</ChapterName><BookId>77</BookId><BookName>唐诗</BookName><PreChapterId>" +
        chapterId(n - 1) + "</PreChapterId><NextChapterId>" + chapterId(n + 1) +
        "</NextChapterId><NumChapter>3</NumChapter><ImageUrl>http://127.0.0.1/c.jpg</ImageUrl>"
        "<ChapterContent>" +
        ReadOnLineService::ROT13(base64(chapterText(n))) + "</ChapterContent>";
    return {200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapter isread=\"1\">" + body + "</Chapter>"};
}

// The reader's settings of a reader who has seen the tips: font level 2 (18 points on 28-point lines).
inline void setReaderDefaults() {
    auto& defaults = fnd::Defaults::standard();
    defaults.setString("FontLevel", "2");
    defaults.setString("FontSize", "18");
    defaults.setString("LineHeight", "28");
    defaults.setString("isaddtip", "yes");
}

}  // namespace folia::test::readingbook
