/*
 * Answers reader requests from the sample library: one chapter, a page of the catalogue, or a
 * cover picture. install() binds each route to a function that looks the book up, adds what was
 * wrong to the problems list and builds the reply. Problems are collected and do not stop the
 * answer: an unknown book gives an empty chapter or catalogue, or a 404 for a cover. Chapter text
 * goes through encodeChapterText() before it enters the XML. The handlers keep a reference to the
 * context, which must outlive the router.
 */
#include "ReaderArea.h"

#include "AreaSupport.h"
#include "RequestChecks.h"
#include "XmlText.h"
#include "foundation/TextValue.h"

namespace sample {
namespace {

SampleReply chapterReply(const SampleContext& context, const SampleRequest& request,
                         std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const Book* book = library.book(field(request, "bookId"));
    const int n = book ? Library::chapterNumber(*book, field(request, "chapterid")) : 0;
    // Zero stands for an unknown book as well as an unknown chapter, so this one test covers both.
    // Past it, book is not null and can be dereferenced.
    if (n == 0) {
        problems.push_back("no such book or chapter");
        return xmlReply("<Chapter isread=\"0\"></Chapter>");
    }
    std::string body = "<Chapter isread=\"1\">";
    body += element("ChapterZid", std::to_string(n));
    body += element("ChapterVid", std::to_string(Library::volumeOf(*book, n)));
    body += element("ChapterId", Library::chapterId(*book, n));
    // Integer division rounds down: chapter 1 of 3 gives 33%, chapter 2 gives 66%, and the last
    // chapter gives exactly 100%.
    body += element("Percent", fnd::format("%d%%", n * 100 / book->chapters));
    body += element("Author", book->author);
    body += element("ChapterName", library.chapterTitle(*book, n));
    body += element("BookId", book->id);
    body += element("BookName", book->name);
    // The first chapter has no predecessor and the last no successor; the element is still written
    // then, with empty text.
    body += element("PreChapterId", n > 1 ? Library::chapterId(*book, n - 1) : "");
    body += element("NextChapterId", n < book->chapters ? Library::chapterId(*book, n + 1) : "");
    body += element("NumChapter", std::to_string(book->chapters));
    body += element("ImageUrl", context.coverUrl(*book));
    body += element("ChapterContent", ReaderArea::encodeChapterText(library.chapterText(*book, n)));
    return xmlReply(body + "</Chapter>");
}

SampleReply catalogueReply(const SampleContext& context, const SampleRequest& request,
                           std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const int pageIndex = positiveField(request, "pageIndex", 1, problems);
    const int pageSize = positiveField(request, "pagesize", 30, problems);
    const std::string vid = field(request, "vid");
    const Book* book = library.book(field(request, "bookId"));
    // An unknown book does not end the function: rows stays empty, and the reply is a catalogue
    // with a total of 0 and no entries.
    if (!book) problems.push_back("no such book");

    // Rows of the chapter list, of the volume list, or of one volume's chapters: (id, title).
    std::vector<std::pair<std::string, std::string>> rows;
    const bool volumes = book && !book->volumes.empty();
    // Dereferences book, so it may be called only in the branches below that have checked it.
    // Chapters are numbered from 1, and count chapters are added starting with first.
    const auto addChapters = [&](int first, int count) {
        for (int n = first; n < first + count; ++n)
            rows.emplace_back(Library::chapterId(*book, n), library.chapterTitle(*book, n));
    };
    // A book without volumes lists all its chapters whatever vid says; a vid other than empty or
    // "0" is only noted as a problem. For a book with volumes, empty or "0" asks for the list of
    // volumes, and another value for the chapters of that one volume.
    if (book && !volumes) {
        if (!vid.empty() && vid != "0") problems.push_back("the book has no volumes");
        addChapters(1, book->chapters);
    } else if (book && (vid.empty() || vid == "0")) {
        for (size_t v = 0; v < book->volumes.size(); ++v)
            rows.emplace_back(std::to_string(v + 1), book->volumes[v].title);
    } else if (book) {
        // At most five digits reach std::stoi, so it cannot throw for a number out of range. Other
        // input becomes 0, which the range check below rejects, since volumes count from 1.
        const int volume = allDigits(vid) && vid.size() < 6 ? std::stoi(vid) : 0;
        if (volume < 1 || volume > static_cast<int>(book->volumes.size())) {
            problems.push_back("no such volume " + vid);
        } else {
            addChapters(book->volumes[static_cast<size_t>(volume - 1)].firstChapter,
                        book->volumes[static_cast<size_t>(volume - 1)].chapterCount);
        }
    }
    // TotalCount is the number of rows before paging, so it stays the same on each page. GatherId
    // carries the book id for a book with volumes, even when the rows are one volume's chapters.
    std::string body = "<Chapters" + attribute("GatherId", volumes ? book->id : "") +
                       attribute("BookName", book ? book->name : "") +
                       attribute("Vid", vid.empty() ? "0" : vid) +
                       attribute("TotalCount", std::to_string(rows.size())) +
                       attribute("PageIndex", std::to_string(pageIndex)) + ">";
    // Pages count from 1: page 2 with 30 rows starts at row 30 and ends before row 60. The index
    // must be at least 1, as 0 would turn into a huge unsigned offset. A page past the end has no
    // entries.
    const size_t first = static_cast<size_t>(pageIndex - 1) * static_cast<size_t>(pageSize);
    for (size_t i = first; i < rows.size() && i < first + static_cast<size_t>(pageSize); ++i) {
        body +=
            "<Book" + attribute("ChapterId", rows[i].first) + attribute("BookChapter", rows[i].second) + "/>";
    }
    return xmlReply(body + "</Chapters>");
}

SampleReply coverPicture(const SampleContext& context, const SampleRequest& request,
                         std::vector<std::string>& problems) {
    const std::string name = request.path.substr(std::string("/covers/").size());
    const size_t dot = name.rfind(".png");
    // The name must end in ".png", and what stands before it is the book id: "b7.png" looks up
    // "b7", while "b7.png.txt" is refused. Cutting off the folder relies on the prefix route,
    // which lets through only paths that begin with it.
    const Book* book = dot != std::string::npos && dot + 4 == name.size()
                           ? context.library->book(name.substr(0, dot))
                           : nullptr;
    if (!book) {
        problems.push_back("no such cover");
        return SampleReply{404, "<html><body>404 Not Found</body></html>", "text/html; charset=utf-8"};
    }
    return SampleReply{200, context.library->coverPicture(*book), "image/png"};
}

}  // namespace

// Encodes three bytes at a time into four letters, pads the remainder, then rotates the letters of
// the result. "Man" becomes "TWFu" in Base64 and "GJSh" after the rotation; an empty text stays
// empty.
std::string ReaderArea::encodeChapterText(const std::string& text) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // The step through unsigned char matters for UTF-8 text: where char is signed, a byte above
    // 127 would be sign-extended and overwrite the other bytes of its group.
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at])); };
    for (; i + 3 <= text.size(); i += 3) {
        const uint32_t g = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift : {18, 12, 6, 0}) out += kAlphabet[g >> shift & 63];
    }
    const size_t rest = text.size() - i;
    if (rest > 0) {
        // One byte left over gives two letters and "==", two bytes give three letters and "=". The
        // missing bytes count as zero bits.
        const uint32_t g = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out += kAlphabet[g >> 18 & 63];
        out += kAlphabet[g >> 12 & 63];
        out += rest == 2 ? std::string(1, kAlphabet[g >> 6 & 63]) + "=" : std::string("==");
    }
    // The rotation must follow the encoding, as it works on the Base64 letters and not on the
    // text. Digits, "+", "/" and the padding stay as they are.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    }
    return out;
}

void ReaderArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/reader/bc_showchapter.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   appendProblems(problems, RequestChecks::suffix(request, context.op));
                   // This notes absent fields only; their values are judged when the reply is
                   // built.
                   appendProblems(problems,
                                  RequestChecks::queryFields(request, {"bookId", "chapterid", "tag",
                                                                       "PageSize", "encrypt", "user_id"}));
                   return chapterReply(context, request, problems);
               });
    router.add("GET", "/reader/bc_chapter.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   appendProblems(problems, RequestChecks::suffix(request, context.op));
                   appendProblems(problems,
                                  RequestChecks::queryFields(request, {"bookId", "pageIndex", "pagesize"}));
                   return catalogueReply(context, request, problems);
               });
    router.addPrefix("GET", "/covers/",
                     [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                         return coverPicture(context, request, problems);
                     });
}

}  // namespace sample
