// Feeds arbitrary bytes, read in their declared character set as the server-call layer reads a reply
// (bytes it would fail are left out), to the reply reader of each community service: the comment wall, a
// book's comments and posting one, the keyword tags (the candidates and saving them), the searches by book
// and by author, and an author's works. Each reader starts every reply from nothing: a reply that is not XML
// leaves no list or result of an earlier one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "book/AuthorNameSearchService.h"
#include "book/BookNameSearchService.h"
#include "book/HotRecommentService.h"
#include "book/MoreCommentService.h"
#include "book/SubmitService.h"
#include "book/TagService.h"
#include "book/TheSecondAuthorNameService.h"
#include "fuzz/ReplyFeeding.h"

namespace {

// The tag service reads its reply by the kind of call it made last: 1 the candidates, 2 the saving.
template <int Type>
class TagFeeder : public TagService {
public:
    TagFeeder() { setType(Type); }
};

using folia::fuzz::feed;

template <class List>
void checkList(const List& list, bool replyParsed) {
    if (!replyParsed && !list.empty()) std::abort();
    for (const auto& item : list)
        if (!item) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = folia::fuzz::replyText(data, size);
    if (!reply) return 0;
    const std::string& text = *reply;

    const auto& wall = feed<HotRecommentService>(text);
    checkList(wall.hotRecommentArr, wall.replyParsed);
    const auto& comments = feed<MoreCommentService>(text);
    checkList(comments.commentList, comments.replyParsed);
    feed<SubmitService>(text);

    const auto& candidates = feed<TagFeeder<1>>(text);
    checkList(candidates.tagArray, candidates.replyParsed);
    const auto& saved = feed<TagFeeder<2>>(text);
    if (saved.sucess && !saved.replyParsed) std::abort();

    const auto& books = feed<BookNameSearchService>(text);
    checkList(books.searchBook, books.replyParsed);
    if (!books.replyParsed && (books.totalCount || books.pageCount)) std::abort();
    const auto& authors = feed<AuthorNameSearchService>(text);
    checkList(authors.authorBook, authors.replyParsed);
    if (!authors.replyParsed && (authors.totalCount || authors.pageCount)) std::abort();
    const auto& works = feed<TheSecondAuthorNameService>(text);
    checkList(works.secondBookList, works.replyParsed);
    if (!works.replyParsed && works.totalCount) std::abort();
    return 0;
}
