#pragma once
// The sample library that every area of the sample server serves: books of the built-in categories,
// some finished and some still being written, some in volumes, with authors of several works,
// keyword tags, comments and book lists. Everything is derived from a seed and the text corpus, so
// two libraries of the same seed, corpus and start time are the same; chapter texts are written when
// they are asked for. Comments posted while the server runs are kept with the library.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Corpus.h"

namespace sample {

struct Volume {
    std::string title;
    int firstChapter = 1;  // from 1
    int chapterCount = 0;
};

struct Comment {
    std::string id;
    std::string bookId;
    std::string userName;
    std::string userId;
    std::string content;
    long long time = 0;  // seconds since 1970
};

struct BookList {
    std::string id;
    std::string name;
    std::string description;
    // Book ids with the list's review of each.
    std::vector<std::pair<std::string, std::string>> books;
};

struct Tag {
    std::string id;
    std::string name;
};

struct Book {
    std::string id;
    std::string name;
    std::string author;
    std::string authorId;
    // "160" for the system's own source; books of other sources open on the partner site.
    std::string source = "160";
    std::string mainCid;
    std::string mainName;
    std::string childCid;
    std::string childName;
    bool finished = false;
    int chapters = 0;
    // Empty for a book without volumes.
    std::vector<Volume> volumes;
    int groom = 0;  // rating 0 to 10
    long long clicks = 0;
    long long collections = 0;
    long long updateTime = 0;  // seconds since 1970
    std::string description;
    std::vector<size_t> tags;  // positions in Library::tags()
    long long size = 0;        // characters of all chapters: the book's word count
    // The characters of each chapter as the reader shows it.
    std::vector<int> chapterLengths;
    // Where each chapter starts in the order the book takes the corpus's passages.
    std::vector<size_t> chapterStarts;

    bool own() const { return source == "160"; }
    int packages() const { return (chapters + 29) / 30; }
    std::string state() const { return finished ? "完结" : "连载"; }
};

class Library {
public:
    static constexpr uint64_t kDefaultSeed = 20140601;
    static constexpr int kMinChapterLength = 2000;
    static constexpr int kMaxChapterLength = 8000;
    // A chapter stops growing at the first paragraph that brings it to a length picked up to this.
    static constexpr int kTargetChapterLength = 7000;
    // The moment the headless app's clock starts from (2025-12-18 00:00 UTC): a library dated from it
    // shows the same relative times in every headless run.
    static constexpr long long kHeadlessStart = 1766016000;

    // `now` (seconds since 1970) anchors the update and comment times. A chapter length above 0 makes
    // every chapter that long or just over (whole paragraphs, the last one finishing it) in place of
    // the library's own 2,000 to 8,000 characters.
    Library(uint64_t seed, long long now, const Corpus& corpus = Corpus::installed(),
            int everyChapterLength = 0);

    uint64_t seed() const { return seed_; }
    // The library's clock: `now` at construction, moving on with the server's running time, so what
    // readers post or collect is dated on the same scale as the library's own times.
    long long now() const;
    const std::vector<Book>& books() const { return books_; }
    const Book* book(const std::string& id) const;
    const std::vector<Tag>& tags() const { return tags_; }
    const std::vector<BookList>& bookLists() const { return bookLists_; }
    const BookList* bookList(const std::string& id) const;
    // The lists that hold the book, in list order.
    std::vector<const BookList*> listsWith(const std::string& bookId) const;
    // The author's works in library order; empty for an unknown author.
    std::vector<const Book*> worksOf(const std::string& authorId) const;
    std::string authorName(const std::string& authorId) const;

    // Chapter n (from 1) of a book has the id book id × 10000 + n.
    static std::string chapterId(const Book& book, int n);
    // The number of a chapter id of the book, or 0.
    static int chapterNumber(const Book& book, const std::string& chapterId);
    // The volume (from 1) that holds chapter n; 0 for a book without volumes.
    static int volumeOf(const Book& book, int n);
    // The chapter's own name, without its number: no two chapters of a book share one.
    std::string chapterName(const Book& book, int n) const;
    // "第N章" and the chapter's name, as the catalogue and the reader show it.
    std::string chapterTitle(const Book& book, int n) const;
    // Whole paragraphs of the corpus with "<br>" between them, starting at a sentence and ending with
    // one; its length as shown (each "<br>" one line break) is chapterLength().
    std::string chapterText(const Book& book, int n) const;
    int chapterLength(const Book& book, int n) const;
    // The text as the reader shows it: each "<br>" a line break.
    static std::string shownText(std::string text);
    // Package n (from 1) holds chapters 30n - 29 to 30n, the last package up to the book's last chapter.
    static int packageFirstChapter(int n);
    static int packageLastChapter(const Book& book, int n);
    // "第%d-%d章" with the first and last chapter of package n.
    static std::string packageLabel(const Book& book, int n);

    // The package file of package n: the signature "foliareaderbag1.0", then the zip archive of the
    // package folder in 128-byte blocks, each full block followed by one filler byte. Nothing for an
    // unknown book or package.
    std::optional<std::string> packageFile(const std::string& bookId, int n) const;
    // The book's cover picture (PNG), drawn on first use.
    std::string coverPicture(const Book& book) const;

    // The book's comments, newest first: those of the library and those posted since.
    std::vector<Comment> comments(const std::string& bookId) const;
    // Every comment of every book, oldest first.
    std::vector<Comment> allComments() const;
    // Adds a comment and returns it.
    Comment post(const std::string& bookId, const std::string& userId, const std::string& userName,
                 const std::string& content, long long time);

    // One line per book: id, name, author, chapters, packages, separated by tabs.
    std::string listing() const;

private:
    uint64_t mix(uint64_t a, uint64_t b = 0, uint64_t c = 0) const;
    // The synopsis: the opening sentences of the passage the number picks.
    std::string synopsis(uint64_t pick) const;
    // The order in which a book's chapters take the passages of the corpus: one shuffle of all of them
    // after another, each keeping the last passages of the one before out of its own first ones.
    class Stream {
    public:
        Stream(const Library& library, const Book& book);
        // The passage at a position of the order.
        size_t at(size_t position);

    private:
        void advance();
        const Library& library_;
        uint64_t book_;
        size_t size_;
        size_t window_;
        size_t cycle_ = 0;
        std::vector<size_t> order_;
    };
    // The paragraphs of chapter n from `position` of the book's order on; moves `position` past the
    // passages it took.
    std::vector<std::pair<size_t, size_t>> walk(const Book& book, int n, Stream& stream,
                                                size_t& position) const;
    // The paragraphs chapter n is made of, in order: (passage, paragraph) positions in the corpus.
    std::vector<std::pair<size_t, size_t>> chapterParagraphs(const Book& book, int n) const;
    // The indentation of each paragraph: two ideographic spaces.
    static constexpr size_t kIndent = 2;

    uint64_t seed_;
    long long now_;
    int chapterLength_ = 0;
    std::chrono::steady_clock::time_point born_ = std::chrono::steady_clock::now();
    const Corpus& corpus_;
    std::vector<Book> books_;
    std::vector<Tag> tags_;
    std::vector<BookList> bookLists_;
    std::map<std::string, std::string> authors_;  // id to name
    // The characters of each paragraph of each passage of the corpus.
    std::vector<std::vector<size_t>> paragraphLengths_;

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Comment>> comments_;  // oldest first
    long long nextCommentId_ = 1;
    mutable std::map<std::string, std::string> covers_;
};

}  // namespace sample
