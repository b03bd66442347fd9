#pragma once
// What the owner of a package download hears when it ends. Both are called on the main thread, and
// the download waits for them to return.

class FileDownload2;

class FileDownloadDelegate {
public:
    virtual ~FileDownloadDelegate() = default;
    // The package file is complete under its name and its row is "2".
    virtual void downloadComplete(FileDownload2& download) = 0;
    // The row is "3" and nothing of the attempt is left on disk.
    virtual void downloadCompleteFail(FileDownload2& download) = 0;
};
