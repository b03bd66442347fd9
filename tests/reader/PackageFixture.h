#pragma once
// Builds book packages for the reader's tests: zip archives of named files, package files in the
// package format, and installed packages (file and store row) in the test's home.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/Zip.h"
#include "foundation/Paths.h"
#include "foundation/TextValue.h"
#include "gfx/Surface.h"
#include "reader/ReadLocalService.h"
#include "store/data.h"

namespace folia::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

inline std::string zipBytes(const ZipEntries& entries) {
    const auto path = fnd::Paths::home() / "fixture.zip";
    std::string bytes;
    if (codec::zipFiles(path, entries)) fnd::Paths::readFile(path, bytes);
    fnd::Paths::removeFile(path);
    return bytes;
}

// The signature, then 128-byte blocks each followed by the filler byte; a full last block gets its
// filler only when asked.
inline std::string packageBytes(std::string_view payload, bool fillerAfterFullLast = true,
                                char filler = '\x5a') {
    std::string out = ReadLocalService::kSignature;
    for (size_t at = 0; at < payload.size(); at += ReadLocalService::kBlockLength) {
        const std::string_view block = payload.substr(at, ReadLocalService::kBlockLength);
        out.append(block);
        const bool last = at + ReadLocalService::kBlockLength >= payload.size();
        if (!last || (block.size() == ReadLocalService::kBlockLength && fillerAfterFullLast)) out += filler;
    }
    return out;
}

inline void writePackageFile(const std::string& bookid, const std::string& bagid, std::string_view bytes) {
    fnd::Paths::makeFolders(ReadLocalService::downloadsFolder());
    fnd::Paths::atomicWrite(ReadLocalService::downloadsFolder() + bookid + bagid + ".flb", bytes);
}

inline std::string chapterXml(const std::string& id, const std::string& content, const std::string& pre,
                              const std::string& next) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapter><ChapterId>" + id +
           "</ChapterId><ChapterContent>" + content + "</ChapterContent><PreChapterId>" + pre +
           "</PreChapterId><NextChapterId>" + next + "</NextChapterId></Chapter>\n";
}

inline std::string tocXml(const std::vector<std::pair<std::string, std::string>>& titleAndName) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ChapterInfo>";
    for (const auto& [title, name] : titleAndName)
        out += "<Chapter title=\"" + title + "\" name=\"" + name + "\"/>";
    return out + "</ChapterInfo>\n";
}

inline std::string coverXml(const std::string& bookid, const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BookCover><BookId>" + bookid +
           "</BookId><BookName>" + name +
           "</BookName><Author>李白</Author><AuthorId>9001</AuthorId><Groom>8</Groom>"
           "<NickName>青莲</NickName><Description>唐诗选</Description></BookCover>\n";
}

inline std::string pngBytes(int width, int height) {
    return gfx::Surface(width, height, 1).pngData();
}

// "第<30n-29>-<30n>章", the label the reader writes for package n.
inline std::string packageLabel(int n) {
    return fnd::format("第%d-%d章", 30 * n - 29, 30 * n);
}

// The archive of package n of a book with `chapters` chapters of its own: files "<id>.xml" under
// chapter ids "<book><number>", titles "第<number>章", linked across packages.
inline ZipEntries packageEntries(const std::string& bookid, int n, int chapters, int total) {
    ZipEntries entries;
    std::vector<std::pair<std::string, std::string>> toc;
    for (int i = 0; i < chapters; ++i) {
        const int number = 30 * n - 29 + i;
        const std::string id = bookid + std::to_string(number);
        const std::string pre = number > 1 ? bookid + std::to_string(number - 1) : "";
        const std::string next = number < total ? bookid + std::to_string(number + 1) : "";
        toc.emplace_back("第" + std::to_string(number) + "章", id + ".xml");
        entries.emplace_back(id + ".xml",
                             chapterXml(id, "第" + std::to_string(number) + "章的正文", pre, next));
    }
    entries.emplace_back("chapterinfo.xml", tocXml(toc));
    entries.emplace_back("bookcover.xml", coverXml(bookid, "唐诗"));
    entries.emplace_back("image", pngBytes(4, 6));
    return entries;
}

// The package file and its store row in the given state, by the given author.
inline void installPackage(const std::string& bookid, int n, const ZipEntries& entries,
                           const char* state = "2", const std::string& author = "李白") {
    writePackageFile(bookid, std::to_string(n), packageBytes(zipBytes(entries)));
    data().insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        std::string("唐诗"), bookid, std::to_string(n), packageLabel(n), author,
        std::string("http://127.0.0.1/p"), std::string(state));
}

}  // namespace folia::test
