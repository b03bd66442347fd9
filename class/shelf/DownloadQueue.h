#pragma once
// The running package downloads, kept in the application delegate's queue, and the one rule every
// screen that starts, stops or deletes packages follows (the shelf, the package list, the cover page):
//
// - A download is found by its (book id, package number) pair, never by the joined key: book 77
//   package 3 and book 7 package 73 share the key 773 but are two packages.
// - A finished download takes every entry of its pair out of the queue; a failed download takes itself
//   out (FileDownload2 does both).
// - Deleting a package stops and removes every queued download of the pair, then deletes the store
//   row (with the package's bookmarks and unpacked folder), the package file and any temporary file of
//   a download of it.
// - At launch nothing is downloading: rows left queued ("0") or downloading ("1") by an earlier run
//   become failed ("3"), so that the shelf offers them again, and temporary download files go.
#include <memory>
#include <string>
#include <vector>

class FileDownload2;

class DownloadQueue {
public:
    // The queued downloads of that package, in queue order.
    static std::vector<std::shared_ptr<FileDownload2>> downloadsOf(const std::string& bookId,
                                                                   const std::string& bagId);
    // Stops each queued download of that package and takes it out of the queue.
    static void stopAndRemove(const std::string& bookId, const std::string& bagId);
    // Takes every queued download of that package out of the queue, without stopping any.
    static void removeAll(const std::string& bookId, const std::string& bagId);
    // Takes that one download out of the queue.
    static void remove(const FileDownload2& download);
    // Stops and removes the package's downloads, then deletes its row, its file and its temporary files.
    static void deletePackage(const std::string& bookId, const std::string& bagId);
    // What a launch does before anything downloads (see above).
    static void resetInterruptedDownloads();

    // The name part that marks a download's temporary file: "<package file>.download-XXXXXX".
    static constexpr const char* kTemporaryMark = ".download-";
};
