/*
 * Serves a small HTML site over the sample library. `install` binds each route to a handler, which
 * looks up its book or chapter, builds the body with the link and form helpers and wraps it with
 * `page`, or gives up through `missing`. The public address builders make the links in those
 * bodies, so following one leads back to a route registered here. Findings about a request go into
 * `problems`, separately from the reply: a wrong source or suffix is recorded while the page is
 * still served. Handlers keep nothing between requests.
 */
#include "PartnerArea.h"

#include "AreaSupport.h"
#include "RequestChecks.h"
#include "XmlText.h"
#include "codec/Escape.h"

namespace sample {
namespace {

// Escapes the title but inserts `content` as it stands, so callers pass a plain title and a body
// whose text they have already escaped.
SampleReply page(const std::string& title, const std::string& content) {
    return SampleReply{200,
                       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + xmlEscaped(title) +
                           "</title></head><body>\n" + content + "</body></html>\n",
                       "text/html; charset=utf-8"};
}

// Records the same text it shows, so a handler can return this directly without adding a problem
// of its own.
SampleReply missing(const std::string& what, std::vector<std::string>& problems) {
    problems.push_back(what);
    return SampleReply{404, "<!DOCTYPE html>\n<html><body><p>" + xmlEscaped(what) + "</p></body></html>\n",
                       "text/html; charset=utf-8"};
}

// Both arguments are escaped here: pass the raw address and plain text, since text escaped
// beforehand would show its entities.
std::string link(const std::string& href, const std::string& text) {
    return "<a href=\"" + xmlEscaped(href) + "\">" + xmlEscaped(text) + "</a>";
}

// The hidden fields make a submitted form arrive with the same `ct`, `ac` and `keyword` fields
// that `searchPage` writes.
std::string searchForm(const std::string& keyword) {
    return "<form action=\"/\" method=\"get\"><input type=\"hidden\" name=\"ct\" value=\"sch\">"
           "<input type=\"hidden\" name=\"ac\" value=\"in\"><input type=\"text\" name=\"keyword\" value=\"" +
           xmlEscaped(keyword) + "\"><input type=\"submit\" value=\"搜索\"></form>\n";
}

// Addresses the app rewrites carry the device suffix; when one does, it must be sound.
void checkRewritten(const SampleRequest& request, const SampleContext& context,
                    std::vector<std::string>& problems) {
    // `imei` marks an address as rewritten. Without it the request passes unchecked, even if
    // `session` is missing too.
    if (!request.queryValue("imei")) return;
    appendProblems(problems, RequestChecks::suffix(request, context.op));
    if (!request.queryValue("session")) problems.push_back("missing query field session");
}

// The own book a page of another book recommends: the next own book of the library after it.
const Book& recommended(const Library& library, const Book& book) {
    // `book` must be an element of `library.books()` itself, not a copy, because its position
    // comes from pointer subtraction.
    const auto& books = library.books();
    size_t at = static_cast<size_t>(&book - books.data());
    for (size_t step = 1; step <= books.size(); ++step) {
        // The modulo wraps past the end: from position 3 of 4 books, the steps visit 0, 1, 2 and
        // then 3, the book itself, which the id test rejects.
        const Book& other = books[(at + step) % books.size()];
        if (other.own() && other.id != book.id) return other;
    }
    // Reached when no other own book exists; the result may then be a book of another source.
    return book;
}

// The links every book and reading page carries, one of each kind.
std::string linkList(const SampleContext& context, const Book& book) {
    const Library& library = *context.library;
    const Book& own = recommended(library, book);
    std::string out = "<ul>\n";
    out += "<li>" + link(PartnerArea::bookPage(own), "本站好书：" + own.name) + "</li>\n";
    out += "<li>" +
           link(PartnerArea::readingPage(own, 1), "试读：" + own.name + " " + library.chapterTitle(own, 1)) +
           "</li>\n";
    // The one link to this site written with host and port. `searchPage` starts with "/", so it
    // can be appended directly; the port is read anew for each page.
    out +=
        "<li>" +
        link("http://localhost:" + std::to_string(context.port.load()) + PartnerArea::searchPage(book.author),
             "搜索" + book.author + "的作品") +
        "</li>\n";
    // The target has its own "?" and "&", so it is escaped as a query value. Otherwise its `bid`
    // and `sourceid` would be read as fields of the redirect and `to` would be cut short.
    out += "<li>" + link("/go.php?to=" + codec::escapeQueryValue(PartnerArea::bookPage(own)), "书友推荐") +
           "</li>\n";
    out += "<li>" + link(PartnerArea::kForeignLink, "友情链接") + "</li>\n";
    out += "</ul>\n<iframe src=\"/ad.php\" width=\"300\" height=\"50\"></iframe>\n";
    return out;
}

SampleReply bookReply(const SampleContext& context, const SampleRequest& request,
                      std::vector<std::string>& problems) {
    checkRewritten(request, context, problems);
    const Library& library = *context.library;
    const Book* book = library.book(field(request, "bid"));
    if (!book) return missing("no such book", problems);
    // A mismatch is only noted; the page is still built from the book that `bid` found.
    if (field(request, "sourceid") != book->source)
        problems.push_back("the book's source is " + book->source);
    std::string content = "<h1>" + xmlEscaped(book->name) + "</h1>\n<p>作者：" + xmlEscaped(book->author) +
                          "　状态：" + book->state() + "　共" + std::to_string(book->chapters) +
                          "章</p>\n<p>" + xmlEscaped(book->description) + "</p>\n<p>" +
                          link(PartnerArea::readingPage(*book, 1), "开始阅读") + "　" +
                          link(PartnerArea::readingPage(*book, book->chapters),
                               "最新章节：" + library.chapterTitle(*book, book->chapters)) +
                          "</p>\n";
    content += linkList(context, *book) + searchForm("");
    return page(book->name + " - " + context.op.partnerName, content);
}

SampleReply readingReply(const SampleContext& context, const SampleRequest& request,
                         std::vector<std::string>& problems) {
    checkRewritten(request, context, problems);
    const Library& library = *context.library;
    const Book* book = library.book(field(request, "bid"));
    if (!book) return missing("no such book", problems);
    const int n = Library::chapterNumber(*book, field(request, "chapterid"));
    // Zero means the id is not a chapter of this book. Returning here keeps it from reaching
    // `chapterText`, whose chapters count from 1.
    if (n == 0) return missing("no such chapter", problems);
    std::string text = library.chapterText(*book, n);
    std::string paragraphs = "<p>";
    // Splits before escaping, so the "<br>" marks become paragraph borders instead of visible
    // text. "A<br>B" gives "<p>A</p>" and "<p>B</p>"; the last piece has no mark after it and runs
    // to the end of the text.
    for (size_t at = 0;;) {
        const size_t mark = text.find("<br>", at);
        paragraphs += xmlEscaped(text.substr(at, mark == std::string::npos ? std::string::npos : mark - at));
        if (mark == std::string::npos) break;
        paragraphs += "</p>\n<p>";
        at = mark + 4;
    }
    paragraphs += "</p>\n";
    // Built once and placed both above and below the text. The first chapter gets no previous link
    // and the last no next link, so a book of one chapter shows only the contents link.
    std::string nav = "<p>";
    if (n > 1) nav += link(PartnerArea::readingPage(*book, n - 1), "上一章") + "　";
    nav += link(PartnerArea::bookPage(*book), "目录");
    if (n < book->chapters) nav += "　" + link(PartnerArea::readingPage(*book, n + 1), "下一章");
    nav += "</p>\n";
    const std::string title = library.chapterTitle(*book, n);
    return page(title + " - " + book->name,
                "<h2>" + xmlEscaped(title) + "</h2>\n" + nav + paragraphs + nav + linkList(context, *book));
}

SampleReply searchReply(const SampleContext& context, const SampleRequest& request,
                        std::vector<std::string>& problems) {
    checkRewritten(request, context, problems);
    const std::string keyword = field(request, "keyword");
    std::string content = "<h1>" + xmlEscaped(context.op.partnerName) + "</h1>\n" + searchForm(keyword);
    // `find` matches an empty string in every name, so without this return a blank search would
    // list the whole library.
    if (keyword.empty()) return page(context.op.partnerName, content + "<p>请输入书名或作者</p>\n");
    content += "<ol>\n";
    size_t found = 0;
    for (const auto& book : context.library->books()) {
        // A book is listed if either its name or its author contains the keyword, as an exact run
        // of bytes.
        if (book.name.find(keyword) == std::string::npos && book.author.find(keyword) == std::string::npos)
            continue;
        ++found;
        content += "<li>" + link(PartnerArea::bookPage(book), book.name) + "　" + xmlEscaped(book.author) +
                   "　" + (book.own() ? "本站" : "来源" + book.source) + "</li>\n";
    }
    content += "</ol>\n";
    if (found == 0) content += "<p>没有找到相关作品</p>\n";
    content += "<p>" + link(PartnerArea::kForeignLink, "友情链接") + "</p>\n";
    return page(keyword + " - " + context.op.partnerName, content);
}

}  // namespace

std::string PartnerArea::bookPage(const Book& book) {
    return "/i.php?ct=def&ac=show&bid=" + book.id + "&sourceid=" + book.source;
}

// The chapter id is derived from the number without a range check here, so callers keep `chapter`
// between 1 and `book.chapters`.
std::string PartnerArea::readingPage(const Book& book, int chapter) {
    return "/i.php?ct=book&ac=in&bid=" + book.id + "&chapterid=" + Library::chapterId(book, chapter) +
           "&sourceid=" + book.source;
}

std::string PartnerArea::searchPage(const std::string& keyword) {
    return "/?ct=sch&ac=in&keyword=" + codec::escapeQueryValue(keyword);
}

// The handlers hold `context` by reference, so it must outlive the router. Book and reading pages
// share one path and are told apart by `ct`.
void PartnerArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/i.php", "ct", "def",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   return bookReply(context, request, problems);
               });
    router.add("GET", "/i.php", "ct", "book",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   return readingReply(context, request, problems);
               });
    router.add("GET", "/", [&context](const SampleRequest& request, std::vector<std::string>& problems) {
        return searchReply(context, request, problems);
    });
    router.add("GET", "/ad.php", [](const SampleRequest&, std::vector<std::string>&) {
        return page("广告", std::string("<p>") +
                                link("http://ads.example.com/click?site=127.0.0.1", "广告：好书推荐") +
                                "</p>\n");
    });
    // A redirect within the site only: a target that is not a path of this site is refused.
    router.add("GET", "/go.php", [](const SampleRequest& request, std::vector<std::string>& problems) {
        const std::string to = field(request, "to");
        // A second slash is refused because browsers read "//host/x" as an address on another
        // host. The length test also turns away an empty target and a bare "/".
        if (to.size() < 2 || to[0] != '/' || to[1] == '/')
            return missing("redirect target is not a path of this site", problems);
        SampleReply reply{302, "", "text/html; charset=utf-8"};
        reply.headers.emplace_back("Location", to);
        return reply;
    });
}

}  // namespace sample
