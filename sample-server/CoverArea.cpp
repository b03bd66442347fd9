/*
 * Answers the requests around a single book: its cover page, the book lists that hold it, its
 * comments, posting a comment, and the works of an author. Each handler runs check and then one
 * reply function, which looks its subject up in context.library and writes XML by concatenation,
 * adding faults to the shared problems list on the way. The cover also reads the user's own
 * records from context.users under its mutex. Posting is the one request here that stores
 * something: it goes through the library and then to context.users. The paged replies give the
 * total beside the rows of the page, so a page past the end is empty but still carries the total.
 */
#include "CoverArea.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "AreaSupport.h"
#include "RequestChecks.h"

namespace sample {
namespace {

// Only collects problems, ahead of those the reply function adds. It cannot stop the request, so a
// reply function must still handle a missing field.
void check(const SampleRequest& request, const SampleContext& context, const std::vector<std::string>& fields,
           std::vector<std::string>& problems) {
    appendProblems(problems, RequestChecks::suffix(request, context.op));
    appendProblems(problems, RequestChecks::queryFields(request, fields));
}

// A book keeps its tags as indices into library.tags(). The underscore goes before each name but
// the first, so tags named a and b give "a_b", and a book without tags gives an empty text.
std::string tagsText(const Library& library, const Book& book) {
    std::string out;
    for (size_t t : book.tags) out += (out.empty() ? "" : "_") + library.tags()[t].name;
    return out;
}

SampleReply coverReply(SampleContext& context, const SampleRequest& request,
                       std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const Book* book = library.book(field(request, "bookId"));
    if (!book) {
        problems.push_back("no such book");
        return xmlReply("<Book/>");
    }
    const std::string userId = field(request, "user_id");
    // The ids are copied out as strings because the pointers found below are used only while the
    // mutex is held. An id left empty means that the user has no such record for this book.
    std::string followId;
    std::string colId;
    {
        // The block keeps the lock short: it is released before the comments are fetched and the
        // reply is written.
        std::lock_guard lock(context.users.mutex);
        if (const Follow* f = context.users.followOf(userId, book->id)) followId = f->id;
        if (const Collected* c = context.users.collectionOf(userId, book->id)) colId = c->colId;
    }
    // Fetched once, so that bbsTotalCount, ItemCount_sum and the comments written further down
    // come from the same list even if one is posted meanwhile.
    const std::vector<Comment> comments = library.comments(book->id);
    std::string body = "<Book>";
    body += element("BookName", book->name);
    body += element("NickName", book->childName);
    body += element("Hide", "0");
    body += element("BookType", book->state());
    body += element("ImageExists", context.coverUrl(*book));
    body += element("Author", book->author);
    body += element("Size", std::to_string(book->size));
    body += element("UpdateTime", dateTimeText(book->updateTime));
    body += element("Description", book->description);
    body += element("Groom", std::to_string(book->groom));
    body += element("AuthorId", book->authorId);
    body += element("BookId", book->id);
    body += element("ChapteridFirst", Library::chapterId(*book, 1));
    body += element("bbsTotalCount", std::to_string(comments.size()));
    body += element("bookTag", tagsText(library, *book));
    body += element("isSee", "0");
    body += element("myscore", "0");
    body += element("popularity", std::to_string(book->clicks));
    body += element("Subscription", std::to_string(book->collections));
    // Left out altogether when the user does not follow the book. The collection field below is
    // different: it is written either way, as 0 or 1, and only its ColId is left out.
    if (!followId.empty()) body += element("SubscriptionId", followId);
    body += element("SearchUrl", "http://" + context.host() + "/i.php?ct=def&ac=show&bid=" + book->id +
                                     "&sourceid=" + book->source);
    body += element("collection", colId.empty() ? "0" : "1");
    if (!colId.empty()) body += element("ColId", colId);

    // Limits the request to the chapters there are, so that the loop below does not count past
    // chapter 1: a book of 5 chapters asked for 9 gives 5.
    const int latest =
        std::max(1, std::min(positiveField(request, "lastchaps", 1, problems), book->chapters));
    body += "<LastedChapters>";
    // Counts down from the last chapter: with 120 chapters and latest at 3, it writes 120, 119 and
    // 118.
    for (int n = book->chapters; n > book->chapters - latest; --n) {
        // The cover's box shows the number above the title: the title here is the chapter's name alone.
        body += "<Chapter" + attribute("chaptertitle", library.chapterName(*book, n)) +
                attribute("chapterid", Library::chapterId(*book, n)) +
                attribute("chapterindex", std::to_string(n)) + "/>";
    }
    body += "</LastedChapters><KeyWords>";
    for (size_t t : book->tags) {
        body += "<KeyWord" + attribute("KeyWordId", library.tags()[t].id) +
                attribute("KeyWordName", library.tags()[t].name) + "/>";
    }
    body += "</KeyWords><BbsInfos" + attribute("ItemCount_sum", std::to_string(comments.size())) + ">";
    // Caps only the comments written out; ItemCount_sum above still tells how many the book has.
    const size_t shown = static_cast<size_t>(positiveField(request, "bbs_num", 8, problems));
    for (size_t i = 0; i < comments.size() && i < shown; ++i) {
        const Comment& c = comments[i];
        // BbsTime is date text here, while commentsReply sends the same attribute as plain
        // seconds. The two must not be mixed up when code is shared between them.
        body += "<Bbs" + attribute("BbsId", c.id) + attribute("BbsIdUserName", c.userName) +
                attribute("BbsIdUserId", c.userId) + attribute("BbsContent", c.content) +
                attribute("BbsTime", dateTimeText(c.time)) + attribute("BbsSrc", "160") + "/>";
    }
    return xmlReply(body + "</BbsInfos></Book>");
}

// Lists the book lists that hold the book, a page at a time. An unknown book is noted as a
// problem, but the reply keeps its usual shape. BookListCount is the number of lists found, not of
// those on the page.
SampleReply bookListsReply(const SampleContext& context, const SampleRequest& request,
                           std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const std::string bookId = field(request, "bookId");
    if (!library.book(bookId)) problems.push_back("no such book");
    const int page = positiveField(request, "pageIndex", 1, problems);
    const auto lists = library.listsWith(bookId);
    std::string body = "<root><SCBL" + attribute("BookListCount", std::to_string(lists.size())) + ">";
    // Pages count from 1, so page 1 starts at index 0 and page 2 at kBookListPage. The cast comes
    // first so that the product is not worked out in int.
    const size_t first = static_cast<size_t>(page - 1) * CoverArea::kBookListPage;
    for (size_t i = first; i < lists.size() && i < first + CoverArea::kBookListPage; ++i) {
        const BookList& list = *lists[i];
        std::string review;
        // Finds what this list says about the requested book. The loop runs to the end, so if the
        // book stood in the list twice, the later text would be sent.
        for (const auto& [id, text] : list.books) {
            if (id == bookId) review = text;
        }
        body += "<SCBLItem" + attribute("SCBLItemName", list.name) +
                attribute("SCBLItemDescribe", list.description) + attribute("SCBLItmeId", list.id) +
                attribute("SCBLItemCount", std::to_string(list.books.size())) +
                attribute("SCBLItemBookdes", review) + "/>";
    }
    return xmlReply(body + "</SCBL></root>");
}

// Sends one list whole, without paging. An unknown id gets an empty root element and a problem,
// since there is nothing to describe.
SampleReply bookListReply(const SampleContext& context, const SampleRequest& request,
                          std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const BookList* list = library.bookList(field(request, "yelistid"));
    if (!list) {
        problems.push_back("no such book list");
        return xmlReply("<root/>");
    }
    std::string body = "<root" + attribute("SCBLItemDescribe", list->description) +
                       attribute("SCBLItemName", list->name) +
                       attribute("SCBLItemCount", std::to_string(list->books.size())) + ">";
    for (const auto& [id, review] : list->books) {
        const Book* book = library.book(id);
        // A list holds book ids, not books, so an id may have no book in the library; it is
        // skipped because the row below reads the book's fields.
        if (!book) continue;
        body += "<SCBLItemChild" + attribute("BookName", book->name) + attribute("BookType", book->state()) +
                attribute("BookDescribe", review) + attribute("Groom", std::to_string(book->groom)) +
                attribute("BookId", book->id) + attribute("imgurl", context.coverUrl(*book)) +
                attribute("artist", book->author) + attribute("TypeName", book->childName) + "/>";
    }
    return xmlReply(body + "</root>");
}

// A page of a book's comments, newest first: page n of the given size, or, with an anchor, the page
// after the anchor comment.
SampleReply commentsReply(const SampleContext& context, const SampleRequest& request,
                          std::vector<std::string>& problems) {
    const std::string bookId = field(request, "bid");
    if (!context.library->book(bookId)) problems.push_back("no such book");
    const size_t size = static_cast<size_t>(positiveField(request, "bbs_num", 40, problems));
    const size_t page = static_cast<size_t>(positiveField(request, "bbs_rand_num", 1, problems));
    const std::vector<Comment> comments = context.library->comments(bookId);
    // Page 1 starts at 0; page 3 at 40 a page starts at 80. This start holds only when no anchor
    // is given.
    size_t first = (page - 1) * size;
    const std::string anchor = field(request, "bbsid");
    // An anchor overrides the page number. As the newest comments come first, a new one shifts the
    // numbered pages by one, while the place after a known comment stays right.
    if (!anchor.empty()) {
        const auto it =
            std::find_if(comments.begin(), comments.end(), [&](const Comment& c) { return c.id == anchor; });
        if (it == comments.end()) {
            problems.push_back("no comment " + anchor + " to go on from");
            // Starting at the end leaves the page empty. Keeping the numbered start instead would
            // send the reader comments already shown.
            first = comments.size();
        } else {
            // One past the anchor, which the reader already has: an anchor at index 39 continues
            // at 40.
            first = static_cast<size_t>(it - comments.begin()) + 1;
        }
    }
    std::string body = "<root><BbsInfos" + attribute("BbsSum", std::to_string(comments.size())) + ">";
    for (size_t i = first; i < comments.size() && i < first + size; ++i) {
        const Comment& c = comments[i];
        body += "<Bbs" + attribute("UserName", c.userName) + attribute("BbsContent", c.content) +
                attribute("BbsTime", std::to_string(c.time)) + attribute("BbsId", c.id) + "/>";
    }
    return xmlReply(body + "</BbsInfos></root>");
}

// Makes all its checks before it touches the library, so a refused comment leaves nothing behind.
// The first check that fails decides the answer.
SampleReply postReply(SampleContext& context, const SampleRequest& request,
                      std::vector<std::string>& problems) {
    const std::string bookId = field(request, "bid");
    const std::string content = field(request, "content");
    const std::string userId = field(request, "userid");
    // Puts the same reason in the problems list and in the message of the reply, with code 0.
    const auto refuse = [&](const std::string& why) {
        problems.push_back(why);
        return xmlReply("<root" + attribute("code", "0") + attribute("message", why) + "/>");
    };
    const Book* book = context.library->book(bookId);
    // Stricter than the other lookups here: the book must exist and also be own(), or the comment
    // is refused with the same message.
    if (!book || !book->own()) return refuse("no such book");
    if (!allDigits(userId)) return refuse("userid \"" + userId + "\" is not a number");
    // Refuses an empty content as well as one of only spaces, tabs and line breaks. Text that
    // passes is posted as it came, with its outer blanks.
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) return refuse("empty comment");
    // Counts code points, not bytes, so a Chinese character of three bytes counts as one. The
    // message spells out the limit, so it has to change together with kCommentLimit.
    if (characterCount(content) > CoverArea::kCommentLimit)
        return refuse("comment longer than 300 characters");
    // The request carries no name, so one is made from the id: user 42 posts as 书友42. What post
    // returns is handed straight to the users' records.
    context.users.remember(
        context.library->post(bookId, userId, "书友" + userId, content, context.library->now()));
    return xmlReply("<root" + attribute("code", "1") + attribute("message", "发表成功") + "/>");
}

SampleReply worksReply(const SampleContext& context, const SampleRequest& request,
                       std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const std::string authorId = field(request, "authorid");
    const auto works = library.worksOf(authorId);
    // Only noted: the reply goes on with a totalCount and totalPage of 0 and no rows.
    if (works.empty()) problems.push_back("no such author");
    const int page = positiveField(request, "pageindex", 1, problems);
    // Rounds up, so a last page that is only partly filled counts: if kWorksPage were 10, 21 works
    // would make 30 / 10 = 3 pages.
    const size_t pages = (works.size() + CoverArea::kWorksPage - 1) / CoverArea::kWorksPage;
    std::string body = "<root" + attribute("totalCount", std::to_string(works.size())) +
                       attribute("totalPage", std::to_string(pages)) +
                       attribute("authorName", library.authorName(authorId)) + ">";
    const size_t first = static_cast<size_t>(page - 1) * CoverArea::kWorksPage;
    for (size_t i = first; i < works.size() && i < first + CoverArea::kWorksPage; ++i) {
        const Book& book = *works[i];
        body += "<Book" + attribute("name", book.name) + attribute("status", book.state()) +
                attribute("imageUrl", context.coverUrl(book)) + attribute("id", book.id) +
                attribute("des", book.description) + attribute("src", book.source) + "/>";
    }
    return xmlReply(body + "</root>");
}

}  // namespace

// The handlers keep a reference to context, which must therefore outlive the router.
void CoverArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/reader/bc_cover.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   // The list names more than the reply uses: coverReply reads only bookId,
                   // user_id, lastchaps and bbs_num.
                   check(request, context,
                         {"bookId", "fr_cover_type", "user_id", "session", "bbs", "bbs_num", "bbs_rand_num",
                          "lastchaps", "ItemCount", "keyword"},
                         problems);
                   return coverReply(context, request, problems);
               });
    // One script gives two replies: with act=info it opens a single list by yelistid, otherwise it
    // looks for the lists holding a book. The narrower entry is added ahead of the plain one.
    router.add("GET", "/reader/bc_yelist.php", "act", "info",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"yelistid"}, problems);
                   return bookListReply(context, request, problems);
               });
    router.add("GET", "/reader/bc_yelist.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"bookId", "pageIndex"}, problems);
                   return bookListsReply(context, request, problems);
               });
    router.add("GET", "/reader/bc_bbs.php", "bbs", "see",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"bid", "bbs_num", "bbsid", "bbs_rand_num"}, problems);
                   return commentsReply(context, request, problems);
               });
    // Shares its path with the reading request above and differs only in the value of bbs. It is a
    // GET that stores something, so a repeated request reaches post again.
    router.add("GET", "/reader/bc_bbs.php", "bbs", "pinglun",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"bid", "content", "userid"}, problems);
                   return postReply(context, request, problems);
               });
    router.add("GET", "/qxso_author_production.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"authorid", "test", "pageindex"}, problems);
                   return worksReply(context, request, problems);
               });
}

}  // namespace sample
