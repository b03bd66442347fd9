#pragma once
// What one screen can ask the screen registry to open, with the values the asking screen passes.
// The account and community screens' requests live in headers of their own beside this one.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Object.h"

namespace screen {

// A book's cover page.
struct CoverPage {
    std::string bookId{};
    // Set only where the opener names the book.
    std::optional<std::string> bookName{};
    // The opener's code, sent to the server: "1" home page, "2" reading screen, "3" category browser,
    // "5" a partner link; unset openers send "(null)".
    std::optional<std::string> fromeWhere{};
    // A followed book: the page marks its updates as seen.
    bool markUpdatesSeen = false;
    // A downloaded package's cover (the reading screen of a package): its cover record, the chapter
    // range and the package's name.
    bool isLocal = false;
    std::shared_ptr<fnd::Object> bagItem{};
    std::string chapter{};
    std::string bagname{};
};

// An author's works; the title defaults to the screen's own.
struct AuthorWorks {
    std::string authorId{};
    std::optional<std::string> title{};
};

// A book list: its id and title.
struct BookList {
    std::string listId{};
    std::string title{};
};

// The partner site's page of a book.
struct SourcePage {
    std::string bookId{};
    std::string sourceId{};
    std::string authorName{};
};

// A search by keyword: the keyword and the search kind (2, by tag).
struct TagSearch {
    std::string keyWord{};
    int buttonIndex = 0;
};

// A book's comment list and comment editor.
struct CommentList {
    std::string bookId{};
};
struct CommentEditor {
    std::string bookId{};
};

// The home page's comment wall.
struct CommentWall {};

// The community screens' requests: the partner site's search page for a title shown on the comment
// wall, the keyword-tag editor, the more book lists screen and the author search screen.
struct PartnerSearch {
    std::string searchKey{};
};
struct TagEditor {
    std::string bookId{};
    // The reader's tags, space-separated.
    std::string tags{};
};
struct MoreBookLists {
    std::string bookId{};
};
struct AuthorSearch {
    std::string keyWord{};
    // The segment highlighted at first (0 by book name, 1 by author) and the search asked at load
    // (2 by book name, 3 by author, anything else none).
    int theSegIndex = 0;
    int segIndex = 0;
};

}  // namespace screen
