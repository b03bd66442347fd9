#pragma once
// The screens the bookstore opens but does not own: the cover page and the author's works (book
// pages), the comment wall and the book-list screen (community). The application delegate installs
// the makers at start; a maker not installed, or one that makes nothing, opens nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

struct CoverPageEntry {
    std::string bookId;
    // Set only where the opener names the book.
    std::optional<std::string> bookName;
    // The opener's code, sent to the server: "1" home page, "3" category browser, "5" a partner link.
    std::optional<std::string> fromeWhere;
};

class BookstoreHandoffs {
public:
    using CoverPageMaker = std::function<std::shared_ptr<ui::ViewController>(const CoverPageEntry&)>;
    using AuthorWorksMaker = std::function<std::shared_ptr<ui::ViewController>(const std::string& authorId)>;
    using CommentWallMaker = std::function<std::shared_ptr<ui::ViewController>()>;
    // A book list of the home page: its id and title.
    using BookListMaker = std::function<std::shared_ptr<ui::ViewController>(const std::string& listId,
                                                                            const std::string& title)>;

    static void setCoverPageMaker(CoverPageMaker maker);
    static void setAuthorWorksMaker(AuthorWorksMaker maker);
    static void setCommentWallMaker(CommentWallMaker maker);
    static void setBookListMaker(BookListMaker maker);

    static std::shared_ptr<ui::ViewController> coverPage(const CoverPageEntry& entry);
    static std::shared_ptr<ui::ViewController> authorWorks(const std::string& authorId);
    static std::shared_ptr<ui::ViewController> commentWall();
    static std::shared_ptr<ui::ViewController> bookList(const std::string& listId, const std::string& title);

    // Forgets every maker (tests).
    static void reset();
};
