/*
 * Looks up, stops and takes out package downloads in the queue of the current application
 * services, and clears the rows and files they leave. The queue holds plain objects, so each walk
 * casts its entries and passes over those that are not downloads. Deleting a package builds on
 * stopping it: the queue is emptied of the pair first, then the row goes, then the files. Without
 * application services the queue counts as empty, but row and file work still runs.
 */
#include "shelf/DownloadQueue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "frame/AppServices.h"
#include "shelf/FileDownload2.h"
#include "store/data.h"

namespace {

using Queue = std::vector<std::shared_ptr<fnd::Object>>;

Queue* queue() {
    auto app = AppServices::current();
    return app ? &app->queue() : nullptr;
}

// Takes the matching entries out first, so that nothing a stop sets off walks a changing queue.
std::vector<std::shared_ptr<FileDownload2>> takeOut(const std::string& bookId, const std::string& bagId) {
    // These references keep each download alive once its queue entry is gone, so the caller can
    // still stop it.
    std::vector<std::shared_ptr<FileDownload2>> removed;
    Queue* entries = queue();
    if (!entries) return removed;
    for (auto it = entries->begin(); it != entries->end();) {
        auto download = std::dynamic_pointer_cast<FileDownload2>(*it);
        if (download && download->isDownloadOfBookIdBagId(bookId, bagId)) {
            removed.push_back(download);
            // erase returns the entry that moved into this place, so the loop steps on only when
            // nothing was erased. With two matching entries side by side, an extra step would miss
            // the second.
            it = entries->erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

// Letters, digits, "_" and "-" only, so that an id names nothing outside the downloads folder.
bool isSafeId(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

std::filesystem::path downloadsFolder() {
    return std::filesystem::path(FileDownload2::getDocumentPath() + "/Foliadownloads/");
}

// Removes the temporary files whose name starts with `prefix` (all of them when it is empty), but for
// those of downloads still queued: a package of another book may share the file name (book 7
// package 73 and book 77 package 3 both write "773.flb").
void removeTemporaryFiles(const std::string& prefix) {
    // Bare file names, to compare with the folder's entries. A download that has ended has an
    // empty temporary path, which gives an empty name and so protects no file.
    std::vector<std::string> inUse;
    if (Queue* entries = queue()) {
        for (const auto& entry : *entries)
            if (auto download = std::dynamic_pointer_cast<FileDownload2>(entry))
                inUse.push_back(std::filesystem::path(download->temporaryPath()).filename().string());
    }
    // With an error code, a folder that cannot be opened, such as one not made yet, gives an empty
    // walk instead of an exception.
    std::error_code error;
    // Paths are gathered first because deleting files during a directory walk leaves open which
    // entries the walk still returns.
    std::vector<std::filesystem::path> doomed;
    for (const auto& entry : std::filesystem::directory_iterator(downloadsFolder(), error)) {
        const std::string name = entry.path().filename().string();
        // Finished packages carry no mark, so they stay even when the prefix is empty.
        if (name.find(DownloadQueue::kTemporaryMark) == std::string::npos) continue;
        // Searching from position 0 tests the start only: prefix "773.flb" takes
        // "773.flb.download-a1B2c3" but not "1773.flb.download-a1B2c3".
        if (!prefix.empty() && name.rfind(prefix + DownloadQueue::kTemporaryMark, 0) != 0) continue;
        if (std::find(inUse.begin(), inUse.end(), name) != inUse.end()) continue;
        doomed.push_back(entry.path());
    }
    for (const auto& path : doomed) fnd::Paths::removeFile(path);
}

}  // namespace

std::vector<std::shared_ptr<FileDownload2>> DownloadQueue::downloadsOf(const std::string& bookId,
                                                                       const std::string& bagId) {
    std::vector<std::shared_ptr<FileDownload2>> found;
    Queue* entries = queue();
    if (!entries) return found;
    for (const auto& entry : *entries) {
        auto download = std::dynamic_pointer_cast<FileDownload2>(entry);
        if (download && download->isDownloadOfBookIdBagId(bookId, bagId)) found.push_back(download);
    }
    return found;
}

void DownloadQueue::stopAndRemove(const std::string& bookId, const std::string& bagId) {
    for (const auto& download : takeOut(bookId, bagId)) download->stopDownload();
}

void DownloadQueue::removeAll(const std::string& bookId, const std::string& bagId) {
    takeOut(bookId, bagId);
}

// Matches by address, so other downloads of the same pair stay queued.
void DownloadQueue::remove(const FileDownload2& download) {
    Queue* entries = queue();
    if (!entries) return;
    // Holds the entry until the function returns, so the download is not destroyed while erase is
    // still shifting the queue.
    std::shared_ptr<fnd::Object> keep;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        if (it->get() == &download) {
            keep = *it;
            entries->erase(it);
            break;
        }
    }
}

void DownloadQueue::deletePackage(const std::string& bookId, const std::string& bagId) {
    // Must come first: a running transfer could still write its state or its file after the
    // deletion, and removeTemporaryFiles spares the files of queued downloads.
    stopAndRemove(bookId, bagId);
    data store;
    store.deleteFromBookBagOfBookidBagid(bookId, bagId);
    // The row is gone by now whatever the ids look like. Ids refused here are refused by
    // startDownload too, so no download wrote a file for them.
    if (!isSafeId(bookId) || !isSafeId(bagId)) return;
    const std::string name = bookId + bagId + ".flb";
    fnd::Paths::removeFile(downloadsFolder() / name);
    removeTemporaryFiles(name);
}

void DownloadQueue::resetInterruptedDownloads() {
    data store;
    for (const auto& row : store.getAllFromBookBag()) {
        // A row without a state reads as empty and is left alone, like those in "2" or "3".
        const std::string state = row->state().value_or("");
        if (state == "0" || state == "1")
            store.changeBagStateBagidState(row->itemId(), row->bagid(), std::string("3"));
    }
    removeTemporaryFiles("");
}
