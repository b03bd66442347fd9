/*
 * Holds one set of screen factories for the whole process, so that bookstore code can open screens
 * without knowing their classes. The setters fill the slots, and the opening functions pass their
 * arguments through and return what the maker returns. Nothing here locks, so installing and
 * opening must not run at the same time on different threads.
 */
#include "bookstore/BookstoreHandoffs.h"

namespace {

struct Makers {
    BookstoreHandoffs::CoverPageMaker cover;
    BookstoreHandoffs::AuthorWorksMaker author;
    BookstoreHandoffs::CommentWallMaker wall;
    BookstoreHandoffs::BookListMaker list;
};

// Created on first use, so a setter that runs during static initialisation elsewhere still finds
// it constructed.
Makers& makers() {
    static Makers m;
    return m;
}

}  // namespace

void BookstoreHandoffs::setCoverPageMaker(CoverPageMaker maker) {
    // Replaces the earlier maker; passing an empty function clears the slot.
    makers().cover = std::move(maker);
}
void BookstoreHandoffs::setAuthorWorksMaker(AuthorWorksMaker maker) {
    makers().author = std::move(maker);
}
void BookstoreHandoffs::setCommentWallMaker(CommentWallMaker maker) {
    makers().wall = std::move(maker);
}
void BookstoreHandoffs::setBookListMaker(BookListMaker maker) {
    makers().list = std::move(maker);
}

std::shared_ptr<ui::ViewController> BookstoreHandoffs::coverPage(const CoverPageEntry& entry) {
    // Calling an empty std::function throws, hence the test before the call.
    return makers().cover ? makers().cover(entry) : nullptr;
}
std::shared_ptr<ui::ViewController> BookstoreHandoffs::authorWorks(const std::string& authorId) {
    return makers().author ? makers().author(authorId) : nullptr;
}
std::shared_ptr<ui::ViewController> BookstoreHandoffs::commentWall() {
    return makers().wall ? makers().wall() : nullptr;
}
std::shared_ptr<ui::ViewController> BookstoreHandoffs::bookList(const std::string& listId,
                                                                const std::string& title) {
    return makers().list ? makers().list(listId, title) : nullptr;
}

void BookstoreHandoffs::reset() {
    makers() = Makers{};
}
