/*
 * Builds the store's pages from the library alone: the home page, category lists, hot books,
 * search suggestions and search results. Nothing is kept between requests, and handlers take no
 * lock. The handlers share one pattern: check the query fields, gather pointers to books in
 * library order, filter and sort those pointers, then write the wanted slice as XML. The home page
 * and categories are limited to books for which own() holds, whereas hot books, suggestions and
 * search go through the whole library.
 */
#include "StoreArea.h"

#include <algorithm>

#include "AreaSupport.h"
#include "RequestChecks.h"

namespace sample {
namespace {

// Both checks add to the same list and neither stops the request, so the reply is built even when
// problems were found.
void check(const SampleRequest& request, const SampleContext& context, const std::vector<std::string>& fields,
           std::vector<std::string>& problems) {
    appendProblems(problems, RequestChecks::suffix(request, context.op));
    appendProblems(problems, RequestChecks::queryFields(request, fields));
}

// The pointers refer to the library's own books, so they hold just while its book list is left
// unchanged. Sorting and filtering the result moves pointers and leaves the library's order alone.
std::vector<const Book*> ownBooks(const Library& library) {
    std::vector<const Book*> out;
    for (const auto& book : library.books()) {
        if (book.own()) out.push_back(&book);
    }
    return out;
}

// Newest update first, or most clicks first; ties keep library order.
void byUpdate(std::vector<const Book*>& books) {
    std::stable_sort(books.begin(), books.end(),
                     [](const Book* a, const Book* b) { return a->updateTime > b->updateTime; });
}
void byClicks(std::vector<const Book*>& books) {
    std::stable_sort(books.begin(), books.end(),
                     [](const Book* a, const Book* b) { return a->clicks > b->clicks; });
}
// Most collections first, with ties left in the order they came in. The comparison has to stay a
// strict >, because the sort requires that equal books compare false both ways.
void byCollections(std::vector<const Book*>& books) {
    std::stable_sort(books.begin(), books.end(),
                     [](const Book* a, const Book* b) { return a->collections > b->collections; });
}

std::string tagsText(const Library& library, const Book& book) {
    std::string out;
    // A book's tags are positions in the library's tag list, used without a range check. Names are
    // joined with an underscore, so two tags give "a_b", and a book without tags gives an empty
    // text.
    for (size_t t : book.tags) out += (out.empty() ? "" : "_") + library.tags()[t].name;
    return out;
}

SampleReply homeReply(const SampleContext& context) {
    const Library& library = *context.library;
    // This list must stay in library order: each section below sorts or filters a copy, and the
    // new-books section depends on the original order.
    std::vector<const Book*> own = ownBooks(library);
    std::string body = "<root>";
    // The banner: the featured books with the highest rating.
    std::vector<const Book*> banner;
    for (const Book* book : own) {
        // Featured books are recognised by their id: five characters starting with 1, so "10023"
        // qualifies while "20023" and "1002" do not. Testing the length first means an empty id is
        // never indexed.
        if (book->id.size() == 5 && book->id[0] == '1') banner.push_back(book);
    }
    std::stable_sort(banner.begin(), banner.end(),
                     [](const Book* a, const Book* b) { return a->groom > b->groom; });
    // The minimum matters when fewer than five books qualify: resizing three pointers up to five
    // would add two null ones, which the loop below would dereference.
    banner.resize(std::min<size_t>(banner.size(), 5));
    body += "<Books type=\"2\" typeName=\"焦点推荐\">";
    for (const Book* book : banner) {
        body += "<Book" + attribute("bid", book->id) + attribute("title", book->name) +
                attribute("artist", book->author) + attribute("imgurl", context.coverUrl(*book)) +
                attribute("description", book->description) + "/>";
    }
    body += "</Books>";

    // Appends one section to body, so the order of the calls is the order on the page. It takes
    // the books as already sorted and cuts off after kSectionBooks, which is why sorting has to
    // come first. An empty list still writes its empty Books element.
    const auto section = [&](const char* name, std::vector<const Book*> books) {
        body += "<Books type=\"0\"" + attribute("typeName", name) + ">";
        for (size_t i = 0; i < books.size() && i < StoreArea::kSectionBooks; ++i) {
            const Book& book = *books[i];
            body += "<Book" + attribute("bid", book.id) + attribute("title", book.name) +
                    attribute("tag", tagsText(library, book)) + attribute("artist", book.author) +
                    attribute("imgurl", context.coverUrl(book)) + attribute("description", book.description) +
                    attribute("groom", std::to_string(book.groom)) +
                    attribute("number", std::to_string(book.size)) + attribute("booktype", book.childName) +
                    "/>";
        }
        body += "</Books>";
    };
    std::vector<const Book*> latest = own;
    byUpdate(latest);
    section("最新更新", latest);
    std::vector<const Book*> finished;
    std::copy_if(own.begin(), own.end(), std::back_inserter(finished),
                 [](const Book* b) { return b->finished; });
    byCollections(finished);
    section("热门全本", finished);

    // Book lists use a type and element of their own, and all of them are written, without the
    // section limit. The number is how many books a list holds, not a size in characters.
    body += "<Books type=\"1\" typeName=\"精选书单\">";
    for (const auto& list : library.bookLists()) {
        body += "<Bookitem" + attribute("bid", list.id) + attribute("title", list.name) +
                attribute("description", list.description) +
                attribute("number", std::to_string(list.books.size())) + "/>";
    }
    body += "</Books>";

    std::vector<const Book*> fresh;
    std::copy_if(own.begin(), own.end(), std::back_inserter(fresh),
                 [](const Book* b) { return !b->finished; });
    // Newness is taken from the library's order, not from update times: the last unfinished book
    // comes first. With books 1, 2, 3, 4 and 2 finished, the section starts 4, 3, 1.
    std::reverse(fresh.begin(), fresh.end());
    section("新书抢鲜", fresh);
    std::vector<const Book*> reading = own;
    byClicks(reading);
    section("大家在读", reading);
    return xmlReply(body + "</root>");
}

// The list kinds of the category browser: what they hold and in which order.
bool listKind(const std::string& item, std::vector<const Book*>& books) {
    // Filters in place by completion: keep(true) drops the unfinished books and keep(false) the
    // finished ones. It preserves the order of the rest, so ties in the sort that follows still
    // fall in library order.
    const auto keep = [&](bool finished) {
        std::erase_if(books, [&](const Book* b) { return b->finished != finished; });
    };
    if (item == "newupdate") {
        byUpdate(books);
    } else if (item == "finish_newbook") {
        keep(true);
        byUpdate(books);
    } else if (item == "collection") {
        byCollections(books);
    } else if (item == "allclick") {
        keep(true);
        byClicks(books);
    } else if (item == "serialize_hotbook") {
        keep(false);
        byClicks(books);
    } else {
        // The books are left untouched here, so the caller has to discard them itself if an
        // unknown kind is to show nothing.
        return false;
    }
    return true;
}

SampleReply categoryReply(const SampleContext& context, const SampleRequest& request,
                          std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const std::string cid = field(request, "cid");
    const int page = positiveField(request, "pageIndex", 1, problems);
    const int size = positiveField(request, "pagesize", 40, problems);
    std::vector<const Book*> books;
    for (const Book* book : ownBooks(library)) {
        // Matches either level, so the id of a main category brings in the books of its child
        // categories too, and a child's id just its own.
        if (book->mainCid == cid || book->childCid == cid) books.push_back(book);
    }
    if (!listKind(field(request, "item"), books)) {
        problems.push_back("no such list kind \"" + field(request, "item") + "\"");
        // Without this the unsorted category would be sent. Cleared, the reply has a pageCount and
        // TotalCount of 0 and no books.
        books.clear();
    }
    // The comparison uses exactly this spelling, so a request with the dictionary spelling is
    // reported. The reply itself does not depend on the value.
    if (field(request, "PageType") != "catagory") problems.push_back("PageType is not \"catagory\"");
    // Rounds up: 41 books at 20 a page give 60 / 20 = 3 pages, and no books give 19 / 20 = 0. The
    // size must be at least 1, or this divides by zero.
    const size_t pages = (books.size() + static_cast<size_t>(size) - 1) / static_cast<size_t>(size);
    std::string body = "<root" + attribute("pageCount", std::to_string(pages)) +
                       attribute("TotalCount", std::to_string(books.size())) + ">";
    // Pages count from 1: page 3 of 20 starts at index 40, so with 41 books it shows one. A page
    // past the end shows none, while the counts above stay the same. A page of 0 would wrap round
    // in the unsigned product.
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(size);
    for (size_t i = first; i < books.size() && i < first + static_cast<size_t>(size); ++i) {
        const Book& book = *books[i];
        body += "<Book" + attribute("BookName", book.name) + attribute("artist", book.author) +
                attribute("imgurl", context.coverUrl(book)) + attribute("ParentTypeName", book.mainName) +
                attribute("BookId", book.id) + attribute("BookDescribe", book.description) +
                attribute("Groom", std::to_string(book.groom)) +
                attribute("size", std::to_string(book.size)) + "/>";
    }
    return xmlReply(body + "</root>");
}

SampleReply hotReply(const SampleContext& context, const SampleRequest& request,
                     std::vector<std::string>& problems) {
    // Although named pageCount, the value is used as the number of books to return, not as a
    // number of pages.
    const int count = positiveField(request, "pageCount", 20, problems);
    std::vector<const Book*> books;
    for (const auto& book : context.library->books()) books.push_back(&book);
    byClicks(books);
    std::string body = "<root><DetailBooks>";
    for (size_t i = 0; i < books.size() && i < static_cast<size_t>(count); ++i) {
        body += "<DetailBook" + attribute("bookName", books[i]->name) +
                attribute("bookDes", books[i]->description) + attribute("bookType", books[i]->childName) +
                "/>";
    }
    return xmlReply(body + "</DetailBooks></root>");
}

SampleReply suggestionsReply(const SampleContext& context, const SampleRequest& request) {
    const std::string key = field(request, "key");
    std::vector<std::string> titles;
    // Takes a title if there is room, it contains the key and it is not offered yet. This gives an
    // author with many books a single entry. The room test comes first, so once the list is full
    // the text searches are skipped.
    const auto offer = [&](const std::string& title) {
        if (titles.size() < StoreArea::kSuggestions && title.find(key) != std::string::npos &&
            std::find(titles.begin(), titles.end(), title) == titles.end())
            titles.push_back(title);
    };
    // An empty key is found in every string, so without this test it would fill the list with the
    // first titles of the library.
    if (!key.empty()) {
        // Book names go first in a pass of their own, so authors just get the places the names
        // leave free.
        for (const auto& book : context.library->books()) offer(book.name);
        for (const auto& book : context.library->books()) offer(book.author);
    }
    std::string body = "<searchItems>";
    for (const auto& title : titles) body += "<item" + attribute("title", title) + "/>";
    return xmlReply(body + "</searchItems>");
}

SampleReply searchReply(const SampleContext& context, const SampleRequest& request,
                        std::vector<std::string>& problems) {
    const Library& library = *context.library;
    const std::string keyword = field(request, "keyword");
    const std::string action = field(request, "action");
    const int page = positiveField(request, "pageindex", 1, problems);
    const int size = positiveField(request, "pagesize", 12, problems);
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(size);
    // One past the last index shown: page 2 of 12 covers 12 to 23, with end at 24. The same window
    // serves all three kinds of search.
    const size_t end = first + static_cast<size_t>(size);

    const auto hasTag = [&](const Book& book) {
        return std::any_of(book.tags.begin(), book.tags.end(), [&](size_t t) {
            return library.tags()[t].name.find(keyword) != std::string::npos;
        });
    };
    bool anyTag = false;
    std::vector<const Book*> byName;
    std::vector<const Book*> byTag;
    std::vector<std::string> authors;  // author ids, in library order
    // One pass collects the matches for all three searches, whatever the action, because each
    // reply also says whether the keyword hits a tag.
    for (const auto& book : library.books()) {
        // Leaves the three lists empty for an empty keyword, which would otherwise match every
        // name, tag and author.
        if (keyword.empty()) break;
        if (book.name.find(keyword) != std::string::npos) byName.push_back(&book);
        if (hasTag(book)) byTag.push_back(&book);
        // Authors are told apart by id, not by name: one with five matching books is listed once,
        // while two who share a name both appear.
        if (book.author.find(keyword) != std::string::npos &&
            std::find(authors.begin(), authors.end(), book.authorId) == authors.end())
            authors.push_back(book.authorId);
    }
    anyTag = !byTag.empty();
    const std::string tagAttribute = attribute("hastag", anyTag ? "1" : "0");

    std::string body;
    // The tags attribute is written just for tag searches, where the caller passes true. Name
    // searches use the same element without it.
    const auto bookElement = [&](const Book& book, bool withTags) {
        return "<Book" + attribute("bookId", book.id) +
               (withTags ? attribute("tags", tagsText(library, book)) : "") +
               attribute("type", book.childName) + attribute("bookName", book.name) +
               attribute("des", book.description) + attribute("authorName", book.author) +
               attribute("src", book.source) + attribute("status", book.state()) +
               attribute("imageUrl", context.coverUrl(book)) + "/>";
    };
    if (action == "bookname") {
        // booksNum counts all matches before paging, so it can exceed the number of Book elements
        // that follow. The other two searches send no total.
        body = "<root" + attribute("booksNum", std::to_string(byName.size())) +
               attribute("pageIndex", std::to_string(page)) + tagAttribute + ">";
        for (size_t i = first; i < byName.size() && i < end; ++i) body += bookElement(*byName[i], false);
    } else if (action == "author") {
        body = "<root" + tagAttribute + ">";
        for (size_t i = first; i < authors.size() && i < end; ++i) {
            const auto works = library.worksOf(authors[i]);
            // Picks the author's most clicked work, the first one on a tie. The result is
            // dereferenced at once, so worksOf must return at least one book for the id.
            const Book* best =
                *std::max_element(works.begin(), works.end(),
                                  [](const Book* a, const Book* b) { return a->clicks < b->clicks; });
            body += "<Author" + attribute("authorId", authors[i]) +
                    attribute("authorName", library.authorName(authors[i])) +
                    attribute("worksNum", std::to_string(works.size())) + attribute("bookName", best->name) +
                    "/>";
        }
    } else if (action == "booktag") {
        body = "<root" + tagAttribute + ">";
        for (size_t i = first; i < byTag.size() && i < end; ++i) body += bookElement(*byTag[i], true);
    } else {
        // An unknown action is reported and still answered with a well-formed root that has the
        // hastag attribute and no entries.
        problems.push_back("no such search \"" + action + "\"");
        body = "<root" + tagAttribute + ">";
    }
    return xmlReply(body + "</root>");
}

}  // namespace

// The handlers capture the context by reference, so it must outlive the router. They look up the
// library through it on each request.
void StoreArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/reader/bc_reader_iphone_index.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   // recommendType takes part in the check alone: homeReply gets no request and
                   // writes the same sections for any value.
                   check(request, context, {"recommendType"}, problems);
                   return homeReply(context);
               });
    router.add("GET", "/reader/bc_storylist.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"pagesize", "PageType", "item", "cid", "pageIndex", "need_more"},
                         problems);
                   return categoryReply(context, request, problems);
               });
    router.add("GET", "/reader/bc_search_interface.php", "hotsearch_book", "hotsearch_book",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"pageIndex", "pageCount"}, problems);
                   return hotReply(context, request, problems);
               });
    router.add("GET", "/qxso_capacityword.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"test", "key"}, problems);
                   return suggestionsReply(context, request);
               });
    router.add("GET", "/qxso_search_interface.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   check(request, context, {"keyword", "pagesize", "pageindex", "action"}, problems);
                   return searchReply(context, request, problems);
               });
}

}  // namespace sample
