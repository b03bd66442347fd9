/*
 * Gives three screens a function that builds the cover page for a book, each filling in what its
 * screen knows. Nothing is built at installation: a page is made afresh each time a maker is
 * called, and the caller receives it to show.
 */
#include "book/CoverPageOpeners.h"

#include "book/DetailViewController.h"
#include "reader/TurnPageViewController.h"
#include "shelf/HistoryBooksViewController.h"
#include "shelf/MarkViewController.h"

void installCoverPageOpeners() {
    // A followed book: the page first marks the book's updates as seen.
    MarkViewController::setCoverPageMaker([](const std::string& bookId) -> std::shared_ptr<ui::ViewController> {
        auto page = ui::make<DetailViewController>();
        page->setIsLocal(false);
        page->setBookId(bookId);
        page->setCover_isRead(true);
        return page;
    });
    // Only the book id is known here; the page's other settings keep their defaults.
    HistoryBooksViewController::setCoverPageMaker(
        [](const std::string& bookId) -> std::shared_ptr<ui::ViewController> {
            auto page = ui::make<DetailViewController>();
            page->setBookId(bookId);
            return page;
        });
    TurnPageViewController::setCoverPageMaker(
        [](const TurnPageViewController::CoverPageEntry& entry) -> std::shared_ptr<ui::ViewController> {
            auto page = ui::make<DetailViewController>();
            page->setBookId(entry.bookId);
            // A local book brings its bag item, chapter and bag name along; any other passes its
            // name and the origin "2" instead, and leaves isLocal at the page's default.
            if (entry.isLocal) {
                page->setIsLocal(true);
                page->setBagItem(entry.bagItem);
                page->setChapter(entry.chapter);
                page->setBagname(entry.bagname);
            } else {
                page->setBookName(entry.bookName);
                page->setFromeWhere(std::string("2"));
            }
            return page;
        });
}
