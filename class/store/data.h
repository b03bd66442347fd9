#pragma once
// The app's local store: one SQLite file "bookmark.sqlite3" in Documents holding the reading history,
// in-chapter bookmarks, book packages, search history and the server ids of followed and collected
// books. There is no shared instance: whoever needs the store makes a data object, calls operations
// and drops it. Each operation opens the database, runs its statements and closes it again, so no
// connection outlives an operation; only the saves of a reading position keep one connection per
// thread from one save (or kept position) to the next (idle, holding no lock), given up when the file
// at its path was removed or replaced. No operation reports errors: a failure gives the result of an empty
// table.
//
// Texts are stored as the caller passes them, an absent text as "(null)"; times are seconds since
// 1970 written "%.2f"; lists come newest first. A fromFunc argument is the caller's breadcrumb name,
// which the caller restores after the call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "store/BookTagInfo.h"
#include "store/SqliteConnection.h"
#include "store/bookMarkItem.h"
#include "util/Item.h"

struct sqlite3;

class data : public fnd::Object {
public:
    using Text = std::optional<std::string>;
    using Bookmarks = std::vector<std::shared_ptr<bookMarkItem>>;
    using Tags = std::vector<std::shared_ptr<BookTagInfo>>;
    using Items = std::vector<std::shared_ptr<Item>>;

    std::string className() const override { return "data"; }

    // The connection of the operation in progress; null between operations.
    sqlite3* database() const { return database_.handle(); }

    std::string dataFilePath() const;
    // Opens the database file (creating it and Documents when missing); false leaves no connection.
    bool openDatabase();
    // The documents folder, or nothing when there is none.
    Text getDocumentPath() const;

    // Schema and the one-time migration of the older layouts.
    void initDataBase_fromFunc(const std::string& fromFunc);
    void makeCompatibleWithNil_fromFunc(const std::string& fromFunc);
    void makeCompatibleWithYes_fromFunc(const std::string& fromFunc);

    // Reading history: one row per book and kind; a save replaces the book's row of its kind and moves it
    // to the head of the history.
    void
    saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& userid, const Text& imgurl, const Text& progress, int param1,
        int param2, const std::string& fromFunc);
    void
    saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& bagid, int param1, int param2, const std::string& fromFunc);
    // A reading position kept while the reader reads, written on a thread of the store's own so that
    // the reader's frames never wait for the disk: in the book's row of its kind where the row stands
    // (one prepared statement on that thread's kept connection) when inPlace and the row is there, else
    // as a save would (the row replaced and moved to the head of the history). A position of the same
    // book and kind still waiting is replaced by the newer one. The time is taken at the call.
    void
    keepOnlinePosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndImgurlAndProgressAndParam1AndParam2InPlaceFromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& imgurl, const Text& progress, int param1, int param2, bool inPlace,
        const std::string& fromFunc);
    void
    keepLocalPosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2InPlaceFromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& bagid, int param1, int param2, bool inPlace,
        const std::string& fromFunc);
    // Returns once every kept position handed over so far is written; a save of a position waits for
    // them first, so that an older one never lands after it.
    static void waitForKeptPositions();
    Bookmarks getAllFromBookmark_FromFunc(const std::string& fromFunc);
    Bookmarks getAllBookMarkOfBookidFromFunc(const Text& bookid, const std::string& fromFunc);
    void setIsupdateIsupdateFromFunc(const Text& bookid, int isupdate, const std::string& fromFunc);
    void deleteBookmarkOfBookidAndTypeFromFunc(const Text& bookid, int type, const std::string& fromFunc);
    // The book's row of that kind with only chapterid, bagid, param1 and param2 filled; null when none.
    std::shared_ptr<bookMarkItem> checkBookmarkOfBookidAndTypeFromFunc(const Text& bookid, int type,
                                                                       const std::string& fromFunc);
    // The history as the shelf lists it, read a part at a time: one group per book, the book with the
    // newest row first, each group's rows newest first. The outline gives every group's newest row id
    // and number of rows, in that order, without reading the rows themselves.
    struct HistoryGroupOutline {
        int64_t newestId = 0;
        int rows = 0;
    };
    struct HistoryGroup {
        int64_t newestId = 0;
        Bookmarks rows;
    };
    std::vector<HistoryGroupOutline> historyOutline_FromFunc(const std::string& fromFunc);
    // The groups whose newest row id lies from newestAtLeast to newestAtMost, in the outline's order,
    // each with all its rows.
    std::vector<HistoryGroup> historyGroupsBetween_FromFunc(int64_t newestAtLeast, int64_t newestAtMost,
                                                            const std::string& fromFunc);

    // In-chapter bookmarks.
    void saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& description, int wordindex);
    void
    saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& bagid, const Text& chapterfile, const Text& description, int wordindex);
    // Removes the tags with from <= wordindex <= to; to == -1 leaves the range open upwards.
    void deleteBookTag_BookidAndChapteridAndTypeFromTo(const Text& bookid, const Text& chapterid, int type,
                                                       int from, int to);
    void deleteBookTag_BookidAndChapteridAndTypeAndWordIndex(const Text& bookid, const Text& chapterid,
                                                             int type, int wordIndex);
    bool isTagOfBookidAndChapteridAndTypeFromTo(const Text& bookid, const Text& chapterid, int type, int from,
                                                int to);
    // isLocal: only the package tags; otherwise the tags of both kinds.
    Tags getAllBooktagsOfBookidIsLocal(const Text& bookid, bool isLocal);
    // The word indexes of a chapter's bookmarks of one kind, in one read, so that a reader can tell
    // page by page without a read each.
    std::vector<int> tagWordIndexesOfBookidAndChapteridAndType(const Text& bookid, const Text& chapterid,
                                                               int type);
    // Counts every write of in-chapter bookmarks in this process, so that a copy read earlier can tell
    // whether it is still current.
    static uint64_t booktagChanges();

    // Book packages. State "0" queued, "1" downloading, "2" downloaded, "3" failed.
    void insertIntoBookBagBookidBagidBagnameAuthornameUrlState(const Text& bookname, const Text& bookid,
                                                               const Text& bagid, const Text& bagname,
                                                               const Text& authorname, const Text& url,
                                                               const Text& state);
    void changeBagStateBagidState(const Text& bookid, const Text& bagid, const Text& state);
    Items getAllFromBookBag();
    // Never null: a package without a row gives a record with every field empty.
    std::shared_ptr<Item> getDataFromBookBagOfBookidBagid(const Text& bookid, const Text& bagid);
    // 0 queued or downloading, 1 downloaded, 3 failed, 6 may be downloaded, 2 quota reached (10 packages,
    // 12 for a member).
    int isLoadOfBookidBagid(const Text& bookid, const Text& bagid);
    // As isLoadOfBookidBagid without the quota: never 2.
    int isOfBookidBagid(const Text& bookid, const Text& bagid);
    // Removes the package file and its unpacked folder from the downloads folder. Ids that could name
    // something outside that folder (anything but letters, digits, "_" and "-") remove nothing.
    void deletefileBagid(const Text& bookid, const Text& bagid);
    // Removes the package's files, its rows and the book's package bookmark that points into it.
    bool deleteFromBookBagOfBookidBagid(const Text& bookid, const Text& bagid);
    // Evicts the oldest package with its files; false when there was none.
    bool deleteOldBag();

    // Search history: one row per distinct term, compared exactly.
    void addItemToSearchlist(const Text& term);
    Items selectAllFromSearchlist();
    void deleteAll();
    // The history read as far as it is shown: how many terms it holds, and up to `limit` of them from
    // the `offset`-th newest on, newest first (nothing for a negative offset or limit).
    int countOfSearchlist();
    Items selectFromSearchlistOffsetLimit(int offset, int limit);
    // Posted after every write to the history (a term added or moved to the top, the history
    // cleared), once the write's connection is closed, so that a page read earlier is read again.
    static constexpr const char* kSearchListDidChange = "searchListDidChange";

    // Server ids of followed ("subscription") and collected ("collection") books, per book and user.
    void setBookIdUserIdWithSubscriptionId(const Text& bookid, const Text& userid,
                                           const Text& subscriptionId);
    std::string getRealDataWithBookIdAndUserId(const Text& bookid, const Text& userid);
    void setBookIdUserIdWithColId(const Text& bookid, const Text& userid, const Text& colId);
    std::string getRealCollectionDataWithBookIdAndUserId(const Text& bookid, const Text& userid);
    // Drops the rows written more than a day ago.
    void clearSubscriptiontable();

private:
    void setId(const Text& bookid, const Text& userid, const Text& id, const char* type, bool logTime);
    std::string getId(const Text& bookid, const Text& userid, const char* type);
    Bookmarks readBookmarks(const Text* bookid);
    int packageState(const Text& bookid, const Text& bagid);

    SqliteConnection database_;
};
