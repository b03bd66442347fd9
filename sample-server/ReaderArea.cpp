#include "ReaderArea.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RequestChecks.h"
#include "XmlText.h"
#include "codec/Zip.h"
#include "foundation/TextValue.h"

namespace sample {
namespace {

struct SampleChapter {
    int volume;
    const char* title;
    const char* text;
};

const char* const kBookName = "唐诗选读";
const char* const kAuthor = "李白";
const char* const kVolumes[] = {"第一卷 五言绝句", "第二卷 七言绝句", "第三卷 乐府"};
const SampleChapter kChapters[] = {
    {1, "第一章 静夜思", "床前明月光，疑是地上霜。<br>举头望明月，低头思故乡。"},
    {1, "第二章 春晓", "春眠不觉晓，处处闻啼鸟。<br>夜来风雨声，花落知多少。"},
    {1, "第三章 登鹳雀楼", "白日依山尽，黄河入海流。<br/>欲穷千里目，更上一层楼。"},
    {2, "第四章 早发白帝城", "朝辞白帝彩云间，千里江陵一日还。<br>两岸猿声啼不住，轻舟已过万重山。"},
    {2, "第五章 望庐山瀑布", "日照香炉生紫烟，遥看瀑布挂前川。<br>飞流直下三千尺，疑是银河落九天。"},
    {3, "第六章 将进酒", "君不见黄河之水天上来，奔流到海不复回。<br>君不见高堂明镜悲白发，朝如青丝暮成雪。"},
    {3, "第七章 行路难", "金樽清酒斗十千，玉盘珍羞直万钱。<br>停杯投箸不能食，拔剑四顾心茫然。"},
};
constexpr int kChapterCount = static_cast<int>(std::size(kChapters));

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A 1 x 1 PNG for the package's cover picture.
const unsigned char kCoverPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                   0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                   0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                   0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                   0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00,
                                   0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Chapter n (from 1) has the id "<book id><n in four digits>".
std::string chapterId(int n) {
    return std::string(ReaderArea::kBookId) + fnd::format("%04d", n);
}

// The chapter number of an id of the sample book, or 0.
int chapterNumber(const std::string& id) {
    for (int n = 1; n <= kChapterCount; ++n) {
        if (chapterId(n) == id) return n;
    }
    return 0;
}

std::string element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xmlEscaped(text) + "</" + name + ">";
}

// The chapter text as the app decodes it: Base64 of the UTF-8 bytes with ROT13 over the letters.
std::string encodeChapterText(const std::string& text) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at])); };
    for (; i + 3 <= text.size(); i += 3) {
        const uint32_t g = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift : {18, 12, 6, 0}) out += kAlphabet[g >> shift & 63];
    }
    const size_t rest = text.size() - i;
    if (rest > 0) {
        const uint32_t g = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out += kAlphabet[g >> 18 & 63];
        out += kAlphabet[g >> 12 & 63];
        out += rest == 2 ? std::string(1, kAlphabet[g >> 6 & 63]) + "=" : std::string("==");
    }
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    }
    return out;
}

void append(std::vector<std::string>& to, std::vector<std::string> from) {
    for (auto& p : from) to.push_back(std::move(p));
}

SampleReply chapterReply(const SampleRequest& request, std::vector<std::string>& problems) {
    const std::string bookId = request.queryValue("bookId").value_or("");
    const int n =
        bookId == ReaderArea::kBookId ? chapterNumber(request.queryValue("chapterid").value_or("")) : 0;
    if (n == 0) {
        problems.push_back("no such book or chapter");
        return SampleReply::xml(std::string(kDeclaration) + "<Chapter isread=\"0\"></Chapter>\n");
    }
    const SampleChapter& chapter = kChapters[n - 1];
    std::string body = std::string(kDeclaration) + "<Chapter isread=\"1\">";
    body += element("ChapterZid", std::to_string(n));
    body += element("ChapterVid", std::to_string(chapter.volume));
    body += element("ChapterId", chapterId(n));
    body += element("Percent", fnd::format("%d%%", n * 100 / kChapterCount));
    body += element("Author", kAuthor);
    body += element("ChapterName", chapter.title);
    body += element("BookId", ReaderArea::kBookId);
    body += element("BookName", kBookName);
    body += element("PreChapterId", n > 1 ? chapterId(n - 1) : "");
    body += element("NextChapterId", n < kChapterCount ? chapterId(n + 1) : "");
    body += element("NumChapter", std::to_string(kChapterCount));
    body += element("ImageUrl", "");
    body += element("ChapterContent", encodeChapterText(chapter.text));
    return SampleReply::xml(body + "</Chapter>\n");
}

SampleReply catalogueReply(const SampleRequest& request, std::vector<std::string>& problems) {
    const int pageIndex = std::max(1, fnd::intValue32(request.queryValue("pageIndex").value_or("1")));
    const int pageSize = std::max(1, fnd::intValue32(request.queryValue("pagesize").value_or("30")));
    const std::string vid = request.queryValue("vid").value_or("0");
    if (request.queryValue("bookId").value_or("") != ReaderArea::kBookId) problems.push_back("no such book");

    // Rows of the volume list, or of one volume's chapters: (id, title).
    std::vector<std::pair<std::string, std::string>> rows;
    if (vid == "0" || vid.empty()) {
        for (size_t v = 0; v < std::size(kVolumes); ++v)
            rows.emplace_back(std::to_string(v + 1), kVolumes[v]);
    } else {
        const int volume = fnd::intValue32(vid);
        for (int n = 1; n <= kChapterCount; ++n) {
            if (kChapters[n - 1].volume == volume) rows.emplace_back(chapterId(n), kChapters[n - 1].title);
        }
        if (rows.empty()) problems.push_back("no such volume " + vid);
    }
    std::string body = std::string(kDeclaration) + "<Chapters GatherId=\"1\" BookName=\"" + kBookName +
                       "\" Vid=\"" + xmlEscaped(vid.empty() ? "0" : vid) + "\" TotalCount=\"" +
                       std::to_string(rows.size()) + "\" PageIndex=\"" + std::to_string(pageIndex) + "\">";
    const size_t first = static_cast<size_t>(pageIndex - 1) * static_cast<size_t>(pageSize);
    for (size_t i = first; i < rows.size() && i < first + static_cast<size_t>(pageSize); ++i) {
        body += "<Book ChapterId=\"" + xmlEscaped(rows[i].first) + "\" BookChapter=\"" +
                xmlEscaped(rows[i].second) + "\"/>";
    }
    return SampleReply::xml(body + "</Chapters>\n");
}

// The archive of the chapters from `zid` on (at most 30), as the package folder holds them.
std::vector<std::pair<std::string, std::string>> packageEntries(int zid) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string toc = std::string(kDeclaration) + "<ChapterInfo>";
    for (int n = zid; n < zid + 30 && n <= kChapterCount; ++n) {
        const std::string file = chapterId(n) + ".xml";
        toc += "<Chapter title=\"" + xmlEscaped(kChapters[n - 1].title) + "\" name=\"" + file + "\"/>";
        entries.emplace_back(
            file, std::string(kDeclaration) + "<Chapter>" + element("ChapterId", chapterId(n)) +
                      element("ChapterContent", kChapters[n - 1].text) +
                      element("PreChapterId", n > 1 ? chapterId(n - 1) : "") +
                      element("NextChapterId", n < kChapterCount ? chapterId(n + 1) : "") + "</Chapter>\n");
    }
    entries.emplace_back("chapterinfo.xml", toc + "</ChapterInfo>\n");
    entries.emplace_back("bookcover.xml",
                         std::string(kDeclaration) + "<BookCover>" + element("BookId", ReaderArea::kBookId) +
                             element("BookName", kBookName) + element("Author", kAuthor) +
                             element("AuthorId", "9001") + element("Groom", "8") +
                             element("NickName", "青莲居士") +
                             element("Description", "李白诗七首，分三卷。") + "</BookCover>\n");
    entries.emplace_back("image", std::string(reinterpret_cast<const char*>(kCoverPng), sizeof kCoverPng));
    return entries;
}

// Zip bytes through a scratch file of the server's own.
std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    char pattern[] = "/tmp/folia-sample-package-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) return {};
    close(fd);
    std::string bytes;
    if (codec::zipFiles(pattern, entries)) {
        std::ifstream in(pattern, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove(pattern, ec);
    return bytes;
}

// The signature, then the archive in 128-byte blocks each followed by one filler byte.
std::string packageFile(const std::string& archive) {
    std::string out = "foliareaderbag1.0";
    for (size_t at = 0; at < archive.size(); at += 128) {
        out.append(archive, at, 128);
        if (at + 128 < archive.size()) out += '\x20';
    }
    return out;
}

SampleReply packageReply(const SampleRequest& request, std::vector<std::string>& problems) {
    const int zid = fnd::intValue32(request.queryValue("zid").value_or("0"));
    if (request.queryValue("bid").value_or("") != ReaderArea::kBookId || zid < 1 || zid > kChapterCount ||
        zid % 30 != 1) {
        problems.push_back("no such package");
        return SampleReply{404, "<html><body>404 Not Found</body></html>", "text/html; charset=utf-8"};
    }
    if (request.queryValue("znum").value_or("") != "30") problems.push_back("znum is not 30");
    const std::string archive = zipBytes(packageEntries(zid));
    if (archive.empty()) return SampleReply{500, "", "text/plain"};
    return SampleReply{200, packageFile(archive), "application/octet-stream"};
}

}  // namespace

void ReaderArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/reader/bc_showchapter.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   append(problems, RequestChecks::suffix(request, context.op));
                   append(problems, RequestChecks::queryFields(request, {"bookId", "chapterid", "tag",
                                                                         "PageSize", "encrypt", "user_id"}));
                   return chapterReply(request, problems);
               });
    router.add("GET", "/reader/bc_chapter.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   append(problems, RequestChecks::suffix(request, context.op));
                   append(problems, RequestChecks::queryFields(request, {"bookId", "pageIndex", "pagesize"}));
                   return catalogueReply(request, problems);
               });
    router.add("GET", "/reader/bc_chapter_download.php", "bid", kBookId,
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   append(problems, RequestChecks::suffix(request, context.op));
                   append(problems, RequestChecks::queryFields(request, {"bid", "zid", "znum", "vs"}));
                   return packageReply(request, problems);
               });
}

}  // namespace sample
