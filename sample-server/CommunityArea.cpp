/*
 * Answers the community requests with XML put together by string concatenation. install ties each
 * path to a handler that runs check first and then one reply function. Faults in a request are
 * gathered in the shared problems list, and finding one does not by itself stop the reply. The
 * comment wall, the candidate tags and the search read context.library, while saved tags and
 * scores go into the UserState, which is written under its mutex.
 */
#include "CommunityArea.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "AreaSupport.h"
#include "RequestChecks.h"

namespace sample {
namespace {

// Returns no verdict: the handler goes on to its reply function whatever is appended here, so
// reply functions must cope with absent or malformed fields themselves.
void check(const SampleRequest& request, const SampleContext& context, const std::vector<std::string>& fields,
           std::vector<std::string>& problems) {
    appendProblems(problems, RequestChecks::suffix(request, context.op));
    appendProblems(problems, RequestChecks::queryFields(request, fields));
}

// Both save functions answer through this: "1" once the value is stored, "0" when it was refused.
SampleReply codeReply(const std::string& code) {
    return xmlReply("<root" + attribute("code", code) + "/>");
}

SampleReply wallReply(const SampleContext& context, const SampleRequest& request,
                      std::vector<std::string>& problems) {
    const std::string start = field(request, "starttime");
    if (!allDigits(start)) problems.push_back("starttime \"" + start + "\" is not a number");
    // std::stoll throws on a number too large for long long, so only texts of up to 17 digits are
    // converted. A longer run of digits counts as 0, which lets through comments from any time
    // after 0.
    const long long after = allDigits(start) && start.size() < 18 ? std::stoll(start) : 0;
    const size_t size = static_cast<size_t>(positiveField(request, "pagesize", 100, problems));
    std::string body = "<root>";
    size_t count = 0;
    for (const Comment& c : context.library->allComments()) {
        // Strictly later: with a starttime of 100, a comment stamped 100 is left out and one
        // stamped 101 is sent.
        if (c.time <= after) continue;
        // Compares before counting, so with a size of 2 the third matching comment ends the loop
        // and two have been written.
        if (count++ == size) break;
        const Book* book = context.library->book(c.bookId);
        body += "<Comment" + attribute("BookId", c.bookId) + attribute("BookName", book ? book->name : "") +
                attribute("UserName", c.userName) + attribute("UserId", c.userId) +
                attribute("Content", c.content) + attribute("Time", std::to_string(c.time)) + "/>";
    }
    return xmlReply(body + "</root>");
}

// Counts UTF-16 code units from UTF-8 bytes. Continuation bytes (10xxxxxx) add nothing, a lead
// byte of 0xF0 or more adds 2 for the surrogate pair, and other bytes add 1. A three-byte Chinese
// character is therefore 1 and a four-byte emoji 2, so five such emoji fill the limit of 10 for a
// tag.
size_t units(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

SampleReply saveTags(const SampleContext& context, UserState& state, const SampleRequest& request,
                     std::vector<std::string>& problems) {
    const std::string bookId = field(request, "bid");
    if (!context.library->book(bookId)) {
        problems.push_back("no such book");
        return codeReply("0");
    }
    const std::string tags = field(request, "tag");
    size_t count = 0;
    size_t from = 0;
    // Splits at single spaces and skips empty pieces: "a  b" gives "a", "" and "b", counted as 2.
    // After a trailing space, from equals the size, where substr still returns an empty text
    // instead of throwing.
    while (from <= tags.size()) {
        const size_t space = tags.find(' ', from);
        const std::string piece =
            tags.substr(from, space == std::string::npos ? std::string::npos : space - from);
        if (!piece.empty()) {
            ++count;
            if (units(piece) > 10) {
                problems.push_back("tag \"" + piece + "\" longer than 10 characters");
                return codeReply("0");
            }
        }
        if (space == std::string::npos) break;
        from = space + 1;
    }
    // Exactly kMaxTags pass, and a repeated tag counts each time. The message spells the number
    // out, so change it together with the constant.
    if (count > CommunityArea::kMaxTags) {
        problems.push_back("more than 20 tags");
        return codeReply("0");
    }
    // Taken only after the checks, so a refusal leaves the stored tags alone. The text is kept as
    // sent, not as split pieces, and replaces what this user had for the book; an empty text is
    // stored too.
    std::lock_guard lock(state.mutex);
    state.tags[bookId][field(request, "user_id")] = tags;
    return codeReply("1");
}

SampleReply saveScore(const SampleContext& context, UserState& state, const SampleRequest& request,
                      std::vector<std::string>& problems) {
    const std::string bookId = field(request, "bid");
    const std::string score = field(request, "scores");
    if (!context.library->book(bookId)) problems.push_back("no such book");
    // Two digits are enough for 10 and keep std::stoi in range. Anything else becomes -1, which
    // the range test below refuses.
    const int value = allDigits(score) && score.size() <= 2 ? std::stoi(score) : -1;
    if (value < 2 || value > 10 || value % 2 != 0) {
        problems.push_back("score \"" + score + "\" is not 2, 4, 6, 8 or 10");
        return codeReply("0");
    }
    std::lock_guard lock(state.mutex);
    state.scores[bookId][field(request, "user_id")] = value;
    return codeReply("1");
}

// The book's own keyword tags, then the library's first ones, each once.
SampleReply candidateTags(const SampleContext& context, const SampleRequest& request,
                          std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const Book* book = library.book(field(request, "bid"));
    if (!book) problems.push_back("no such book");
    // A copy of the book's tag indices, so filling it up leaves the library alone. An unknown book
    // starts empty and is offered the library's first tags.
    std::vector<size_t> picked = book ? book->tags : std::vector<size_t>{};
    // The limit of 8 stops only the filling: a book with more tags of its own keeps them all. With
    // own tags 3 and 5, the indices 0, 1, 2, 4, 6 and 7 are added.
    for (size_t t = 0; t < library.tags().size() && picked.size() < 8; ++t)
        if (std::find(picked.begin(), picked.end(), t) == picked.end()) picked.push_back(t);
    std::string body = "<root>";
    for (size_t t : picked) body += "<item" + attribute("title", library.tags()[t].name) + "/>";
    return xmlReply(body + "</root>");
}

// An empty part matches nothing, although find alone would match it everywhere; a search without a
// keyword thus gives no rows instead of the whole library.
bool contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

SampleReply searchReply(const SampleContext& context, const SampleRequest& request,
                        std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const std::string action = field(request, "action");
    const int page = positiveField(request, "page", 1, problems);
    const size_t size =
        static_cast<size_t>(positiveField(request, "pagesize", CommunityArea::kSearchPage, problems));
    std::vector<std::string> rows;
    if (action == "name") {
        for (const Book& book : library.books())
            if (book.own() && contains(book.name, field(request, "keyword")))
                rows.push_back(
                    "<Book" + attribute("BookName", book.name) + attribute("AuthorName", book.author) +
                    attribute("ImgUrl", context.coverUrl(book)) + attribute("BookType", book.childName) +
                    attribute("BookId", book.id) + attribute("Description", book.description) + "/>");
    } else if (action == "author") {
        // Author ids already listed. Going by id gives an author one row however many books match,
        // and keeps two authors of the same name apart.
        std::vector<std::string> seen;
        for (const Book& book : library.books()) {
            if (!contains(book.author, field(request, "keyword")) ||
                std::find(seen.begin(), seen.end(), book.authorId) != seen.end())
                continue;
            seen.push_back(book.authorId);
            const auto works = library.worksOf(book.authorId);
            rows.push_back(
                "<Book" + attribute("BookName", works.empty() ? book.name : works.front()->name) +
                attribute("Author", book.author) + attribute("CountWorks", std::to_string(works.size())) +
                attribute("BookType", book.childName) + attribute("AuthorId", book.authorId) + "/>");
        }
    } else if (action == "works") {
        for (const Book* book : library.worksOf(field(request, "author_id")))
            rows.push_back("<Book" + attribute("BookName", book->name) +
                           attribute("TypeName", book->state()) +
                           attribute("ImgUrl", context.coverUrl(*book)) +
                           attribute("BookType", book->childName) + attribute("BookId", book->id) + "/>");
    } else {
        problems.push_back("unknown action \"" + action + "\"");
    }
    // Rounds up: 41 rows at 20 a page make 3 pages, and no rows make 0. The division relies on
    // positiveField never returning 0.
    const size_t pages = (rows.size() + size - 1) / size;
    std::string body = "<root" + attribute("TotalCount", std::to_string(rows.size())) +
                       attribute("TotalPage", std::to_string(pages)) + ">";
    // Widened before multiplying, so a large page number does not overflow int. A page past the
    // end gives no rows but still the totals.
    const size_t first = static_cast<size_t>(page - 1) * size;
    for (size_t i = first; i < rows.size() && i < first + size; ++i) body += rows[i];
    return xmlReply(body + "</root>");
}

}  // namespace

// The handlers hold a reference to context and a pointer to its users, so context must outlive the
// router.
void CommunityArea::install(Router& router, SampleContext& context) {
    UserState* state = &context.users;
    router.add("GET", "/reader/comment/bc_reader_comment_wall.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"starttime", "pagesize", "user_id"}, problems);
                   return wallReply(context, request, problems);
               });
    router.add("GET", "/reader/tag/bc_book_alttag.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"bid", "user_id", "session"}, problems);
                   return candidateTags(context, request, problems);
               });
    router.add("GET", "/reader/tag/bc_book_iwatch.php", "hastag", "true",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"bid", "user_id", "tag", "session"}, problems);
                   return saveTags(context, *state, request, problems);
               });
    // Chosen by the presence of scores, since its value varies, whereas the tag handler on the
    // same path asks for hastag to be "true".
    router.addWhenPresent(
        "GET", "/reader/tag/bc_book_iwatch.php", "scores",
        [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
            check(request, context, {"user_id", "bid", "scores", "session"}, problems);
            return saveScore(context, *state, request, problems);
        });
    router.add("GET", "/reader/bc_search.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"action"}, problems);
                   return searchReply(context, request, problems);
               });
}

}  // namespace sample
