/*
 * Answers the shelf requests by looking books up in the library and reading or changing per-user
 * lists in the shared UserState. Handlers first collect what is wrong with a request in the
 * problems list, then go on and build a reply anyway, so a flawed request still gets an answer.
 * Follows, collections and looks are keyed by the user_id text of the query, and the handlers that
 * touch them hold the state's one mutex while they do. Ids handed out when a book is followed or
 * collected are what the later removal requests must send back. The package list and the package
 * download share one numbering, thirty chapters to a package, counted from 1.
 */
#include "ShelfArea.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

#include "AreaSupport.h"
#include "RequestChecks.h"
#include "XmlText.h"

namespace sample {
namespace {

// The suffix, the fields, and a user id that is a number.
void checkRequest(const SampleRequest& request, const SampleContext& context,
                  const std::vector<std::string>& fields, std::vector<std::string>& problems) {
    appendProblems(problems, RequestChecks::suffix(request, context.op));
    appendProblems(problems, RequestChecks::queryFields(request, fields));
    // The number test runs just for endpoints that list user_id among their fields. A missing
    // user_id adds nothing at this point, because the optional is tested before its digits are.
    if (std::find(fields.begin(), fields.end(), "user_id") != fields.end()) {
        const auto user = request.queryValue("user_id");
        if (user && !allDigits(*user)) problems.push_back("user_id \"" + *user + "\" is not a number");
    }
}

std::string value(const SampleRequest& request, const char* name) {
    return field(request, name);
}

// Cuts a comma-separated list into its non-empty parts, keeping order and duplicates: "12,,7,"
// gives "12" and "7", and an empty text gives no ids at all.
std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> ids;
    size_t start = 0;
    // The bound is <= because a trailing comma leaves start equal to the size. substr accepts that
    // position and returns an empty part, which is then dropped.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string id =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!id.empty()) ids.push_back(id);
        // Has to come before the step below: npos + 1 wraps round to 0 and the loop would start
        // over from the beginning of the text.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

// The extra text goes in as ready markup after the state element and is not escaped here, so
// callers must pass well-formed XML. The callers in this file build it from ids made with
// to_string.
SampleReply stateReply(const std::string& state, const std::string& extra = "") {
    return SampleReply::xml(std::string(kXmlHeader) + "<root><state>" + state + "</state>" + extra +
                            "</root>\n");
}

// The attributes are appended straight after the code's closing quote, so a caller has to start
// them with a space, as in " ColId=\"5\"".
SampleReply codeReply(const std::string& code, const std::string& attributes = "") {
    return SampleReply::xml(std::string(kXmlHeader) + "<root code=\"" + code + "\"" + attributes + "/>\n");
}

void installPackages(Router& router, SampleContext& context) {
    router.add("GET", "/reader/bc_down_chapters.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bookId", "pageIndex", "pagesize"}, problems);
                   const std::string bookId = value(request, "bookId");
                   const Book* book = context.library->book(bookId);
                   if (!book) problems.push_back("no such book");
                   // An unknown book yields a count of 0, which also keeps the loop below from
                   // running and so from dereferencing the null book. The client then gets a Root
                   // with TotalCount 0 and no Chapters.
                   const int count = book ? book->packages() : 0;
                   std::string body = std::string(kXmlHeader) + "<Root PageIndex=\"" +
                                      xmlEscaped(value(request, "pageIndex")) + "\" TotalCount=\"" +
                                      std::to_string(count) + "\" BookId=\"" + xmlEscaped(bookId) + "\">";
                   // Package ids run from 1 to count, all in one reply: pageIndex is just echoed
                   // and pagesize does not shorten the list.
                   for (int n = 1; n <= count; ++n) {
                       body += "<Chapters" + attribute("id", std::to_string(n)) +
                               attribute("Description", Library::packageLabel(*book, n)) + " url=\"\"/>";
                   }
                   return SampleReply::xml(body + "</Root>\n");
               });
    router.add("GET", "/reader/bc_chapter_download.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bid", "zid", "znum", "vs"}, problems);
                   if (value(request, "znum") != "30") problems.push_back("znum is not 30");
                   if (value(request, "vs") != "1.0") problems.push_back("vs is not 1.0");
                   const std::string zid = value(request, "zid");
                   // Stays empty when zid is unusable, when it does not begin a package, or when
                   // the library returns no file. The three cases end in the same 404 below.
                   std::optional<std::string> file;
                   // Fewer than nine digits keeps stoi within an int: the largest value that gets
                   // through is 99999999. A longer number skips the conversion, which could
                   // otherwise throw.
                   if (allDigits(zid) && zid.size() < 9) {
                       const int first = std::stoi(zid);
                       // zid names a package by its first chapter, so 1 is package 1, 31 is
                       // package 2 and 61 is package 3. A zid of 45 leaves a remainder of 14 and
                       // is reported. So is 0, since -1 % 30 is -1.
                       if ((first - 1) % 30 == 0) {
                           file = context.library->packageFile(value(request, "bid"), (first - 1) / 30 + 1);
                       } else {
                           problems.push_back("zid " + zid + " is not the first chapter of a package");
                       }
                   }
                   if (!file)
                       return SampleReply{404, "<html><body>no such package</body></html>", "text/html"};
                   return SampleReply{200, *file, "application/octet-stream"};
               });
}

// Registers the four follow actions, which share one path and differ by the value of act. Adding
// works by book id, while removing works by the follow id that adding returned. The state pointer
// is captured by value and must stay valid as long as the router can call the handlers.
void installFollows(Router& router, SampleContext& context, UserState* state) {
    const std::string path = "/reader/bc_reader_update_remind.php";
    router.add("GET", path, "act", "add",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bid", "user_id", "session"}, problems);
                   const std::string bookId = value(request, "bid");
                   if (!context.library->book(bookId)) return stateReply("0");
                   // Held until the reply is built, so that the duplicate scan, the limit test and
                   // the insertion are one step. Without it, two simultaneous requests could both
                   // follow the same book or exceed the limit.
                   std::lock_guard lock(state->mutex);
                   // Indexing creates an empty list for a user id seen for the first time, so no
                   // separate registration is needed. The reference points into shared state and
                   // may be used just while the lock is held.
                   auto& mine = state->follows[value(request, "user_id")];
                   // Following a book again is not an error: it returns the existing id. The scan
                   // comes before the limit test, so this also works for a user whose list is
                   // full.
                   for (const auto& f : mine) {
                       if (f.bookId == bookId)
                           return stateReply("1", "<SubscriptionId>" + f.id + "</SubscriptionId>");
                   }
                   if (mine.size() >= UserState::kFollowLimit) return stateReply("2");
                   // nextId is shared with the collections and moves on under the same mutex, so a
                   // follow and a collection entry created here never get the same number. The new
                   // follow starts unseen.
                   mine.push_back(Follow{std::to_string(state->nextId++), bookId, false});
                   return stateReply("1", "<SubscriptionId>" + mine.back().id + "</SubscriptionId>");
               });
    router.add("GET", path, "act", "minus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->follows[value(request, "user_id")];
                   const std::string id = value(request, "id");
                   const auto before = mine.size();
                   // Just this user's list is searched, so an id belonging to another user removes
                   // nothing and is answered with 0, like an id that does not exist.
                   std::erase_if(mine, [&](const Follow& f) { return f.id == id; });
                   return stateReply(mine.size() < before ? "1" : "0");
               });
    router.add("GET", path, "act", "list",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   std::string body = std::string(kXmlHeader) + "<root>";
                   for (const auto& f : state->follows[value(request, "user_id")]) {
                       const Book* book = context.library->book(f.bookId);
                       // Leaves the book out of the reply only. The follow itself stays in the
                       // list and still counts towards the limit.
                       if (!book) continue;
                       // An unfinished book shows as updated from the moment it is followed until
                       // ilook marks it seen. A finished book shows 0 whether it was seen or not.
                       const bool update = !book->finished && !f.seen;
                       body +=
                           "<Item" + attribute("id", f.id) + attribute("bookid", book->id) +
                           attribute("bookTitle", book->name) +
                           attribute("updateChapter", context.library->chapterTitle(*book, book->chapters)) +
                           attribute("isUpdate", update ? "1" : "0") + "/>";
                   }
                   return SampleReply::xml(body + "</root>\n");
               });
    router.add("GET", path, "act", "ilook",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "bid", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   for (auto& f : state->follows[value(request, "user_id")]) {
                       // Nothing in these handlers clears the flag again. Removing the follow and
                       // adding the book anew creates a fresh, unseen entry. The reply is 1 even
                       // when the user does not follow the book.
                       if (f.bookId == value(request, "bid")) f.seen = true;
                   }
                   return stateReply("1");
               });
}

void installCollections(Router& router, SampleContext& context, UserState* state) {
    const std::string path = "/reader/bc_user_collection.php";
    router.add("GET", path, "action", "plus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bookid", "user_id", "session"}, problems);
                   const std::string bookId = value(request, "bookid");
                   if (!context.library->book(bookId)) return codeReply("0");
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->collections[value(request, "user_id")];
                   for (const auto& c : mine) {
                       // Code 1 means the book was already collected and carries the old ColId,
                       // whereas 100 below means a new entry was made. Clients can tell the two
                       // apart, so the codes must not be merged.
                       if (c.bookId == bookId) return codeReply("1", " ColId=\"" + c.colId + "\"");
                   }
                   // The time comes from the library's clock rather than the system's, so it
                   // agrees with the library's other times.
                   mine.push_back(Collected{std::to_string(state->nextId++), bookId, context.library->now()});
                   return codeReply("100", " ColId=\"" + mine.back().colId + "\"");
               });
    router.add("GET", path, "action", "minus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"col_id", "user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->collections[value(request, "user_id")];
                   const std::string colId = value(request, "col_id");
                   const auto before = mine.size();
                   std::erase_if(mine, [&](const Collected& c) { return c.colId == colId; });
                   return codeReply(mine.size() < before ? "100" : "0");
               });
    // Despite the action's name, this handler changes nothing in the list: it returns the user's
    // whole collection in the order the books were added.
    router.add("GET", path, "action", "batch_plus_minus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   std::string body = std::string(kXmlHeader) + "<root code=\"100\">";
                   for (const auto& c : state->collections[value(request, "user_id")]) {
                       const Book* book = context.library->book(c.bookId);
                       if (!book) continue;
                       body += "<ColBook" + attribute("bookid", c.bookId) +
                               attribute("bookname", book->name) + attribute("author", book->author) +
                               attribute("time", std::to_string(c.time)) +
                               attribute("booktype", book->childName) + attribute("ColId", c.colId) + "/>";
                   }
                   return SampleReply::xml(body + "</root>\n");
               });
}

void installBookInfo(Router& router, SampleContext& context, UserState* state) {
    router.add("GET", "/reader/bc_get_bookinfos.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bookId"}, problems);
                   std::string body = std::string(kXmlHeader) + "<root>";
                   for (const auto& id : splitIds(value(request, "bookId"))) {
                       const Book* book = context.library->book(id);
                       // An unknown id still gets its element, with 0 chapters, so the reply has
                       // one Book for each id asked for, in the same order.
                       body += "<Book><BookId>" + xmlEscaped(id) + "</BookId><NumChapter>" +
                               std::to_string(book ? book->chapters : 0) + "</NumChapter></Book>";
                   }
                   return SampleReply::xml(body + "</root>\n");
               });
    router.add("GET", "/reader/tag/bc_book_iwatch.php",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "bid", "session"}, problems);
                   const std::string bookId = value(request, "bid");
                   if (!context.library->book(bookId)) return codeReply("0");
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->looks[value(request, "user_id")];
                   // Erasing before inserting keeps each book in the history once and moves it to
                   // the front: with looks 7, 3 a new look at 3 gives 3, 7. In the opposite order
                   // the erase would also remove the new entry.
                   std::erase(mine, bookId);
                   mine.insert(mine.begin(), bookId);
                   return codeReply("1");
               });
    router.add("GET", "/reader/tag/bc_book_userlook.php",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   std::string body = std::string(kXmlHeader) + "<tagItems>";
                   for (const auto& id : state->looks[value(request, "user_id")]) {
                       const Book* book = context.library->book(id);
                       if (!book) continue;
                       body += "<item" + attribute("bookid", id) + attribute("title", book->name) +
                               attribute("imageurl", context.coverUrl(*book)) +
                               attribute("number", std::to_string(book->chapters)) +
                               attribute("tag", book->childName) + "/>";
                   }
                   return SampleReply::xml(body + "</tagItems>\n");
               });
    router.add("GET", "/reader/tag/bc_book_deliwatch_book.php",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bid", "user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->looks[value(request, "user_id")];
                   const auto before = mine.size();
                   // Several ids may be removed in one request. The reply is 1 as soon as one of
                   // them was in the history, even if others were not.
                   for (const auto& id : splitIds(value(request, "bid"))) std::erase(mine, id);
                   return codeReply(mine.size() < before ? "1" : "0");
               });
}

}  // namespace

// The handlers keep a reference to the context and a pointer to its users, so the context must
// outlive the router and must not be moved after this call.
void ShelfArea::install(Router& router, SampleContext& context) {
    UserState* state = &context.users;
    installPackages(router, context);
    installFollows(router, context, state);
    installCollections(router, context, state);
    installBookInfo(router, context, state);
}

}  // namespace sample
