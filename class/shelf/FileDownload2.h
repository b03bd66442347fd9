#pragma once
// The download of one book package file over a connection of its own, streamed chunk by chunk into
// the downloads folder, with the package's store row kept current ("1" on the response, "2" when
// complete, "3" on failure) and the delegate told of the end.
//
// The data goes to a temporary file of this download alone; only a complete transfer that answered
// with a success status, a body that says where it ends (a length or chunked encoding) and ends there,
// no larger than the configured package limit, starting with the package signature and holding a
// whole archive whose chapters all read, is renamed to the package file's name. A transfer slower
// than the configured least rate for the configured time fails like an idle one. A failed or stopped
// download removes its temporary file, so no half file ever carries the package's name, and a failed
// one leaves the queue (DownloadQueue holds the rules). Ids that could name something outside the
// downloads folder fail the download.
//
// Starting one (after the row was recorded with state "0"):
//
//     auto download = FileDownload2::startWithUrlBookIdBagIdDelegate(
//         FileDownload2::urlOfBookIdBagIdListUrl(bookId, bagId, item->imgurl()), bookId, bagId,
//         weakAs<FileDownloadDelegate>());
//
// The running transfer keeps the download alive until it ends; the application delegate's queue
// holds it so that the shelf and the cover page can find it by its package and stop it.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Object.h"
#include "net/UrlConnection.h"
#include "shelf/FileDownloadDelegate.h"

namespace ui {
class Label;
class ProgressView;
}  // namespace ui

class FileDownload2 : public fnd::Object, public net::UrlConnection::Delegate {
    struct Token {};

public:
    // What the last response said.
    struct Response {
        int statusCode = 0;
        // -1 when the reply did not announce its length.
        long long expectedContentLength = -1;
    };

    // The first argument is ignored. The transfer is running when this returns; the first callback comes
    // from the main run loop after the caller has returned to it.
    static std::shared_ptr<FileDownload2> initWithBagLoadInfoUrlBookIdBagIdProgressLabel(
        const void* bagLoadInfo, const std::string& url, const std::string& BookId, const std::string& BagId,
        std::shared_ptr<ui::ProgressView> progress, std::shared_ptr<ui::Label> label);

    // What every starter does once the row is recorded: creates the download, sets delegate1 and the
    // primary key and adds it to the application delegate's queue.
    static std::shared_ptr<FileDownload2> startWithUrlBookIdBagIdDelegate(
        const std::string& url, const std::string& BookId, const std::string& BagId,
        std::weak_ptr<FileDownloadDelegate> delegate);
    // The package list's URL when it has one, else "bc_chapter_download.php" on host role 1 for the
    // package's first chapter 30n-29.
    static std::string urlOfBookIdBagIdListUrl(const std::string& BookId, const std::string& BagId,
                                               const std::optional<std::string>& listUrl);
    // The integer value of the book id followed by the package number, 2147483647 when too large.
    static int primaryKeyOfBookIdBagId(const std::string& BookId, const std::string& BagId);
    // The downloads of that package in the application delegate's queue (DownloadQueue::downloadsOf).
    static std::vector<std::shared_ptr<FileDownload2>> downloadsInQueueOfBookIdBagId(
        const std::string& BookId, const std::string& BagId);
    // Stops each of them and takes it out of the queue (DownloadQueue::stopAndRemove).
    static void stopDownloadsOfBookIdBagId(const std::string& BookId, const std::string& BagId);

    FileDownload2(Token, std::string url, std::string BookId, std::string BagId,
                  std::shared_ptr<ui::ProgressView> progress, std::shared_ptr<ui::Label> label);
    ~FileDownload2() override;
    FileDownload2(const FileDownload2&) = delete;
    FileDownload2& operator=(const FileDownload2&) = delete;

    // Cancels the transfer and removes what it wrote; no state is written and no callback follows. Does
    // nothing once the download has ended.
    void stopDownload();
    static std::string getDocumentPath();

    bool isDownloadOfBookIdBagId(const std::string& BookId, const std::string& BagId) const;
    bool isRunning() const { return phase_ == Phase::Running; }

    // The downloads folder, ending in "/".
    const std::string& savedPath() const { return savedPath_; }
    // The file the data goes to while the transfer runs; empty once it has ended.
    const std::string& temporaryPath() const { return temporaryPath_; }
    // Where the package file goes once complete.
    std::string packagePath() const;
    const std::optional<Response>& downloadResponse() const { return downloadResponse_; }
    uint64_t bytesReceived() const { return bytesReceived_; }
    int primaryKey() const { return primaryKey_; }
    void setPrimaryKey(int key) { primaryKey_ = key; }
    std::weak_ptr<FileDownloadDelegate> delegate1() const { return delegate1_; }
    void setDelegate1(std::weak_ptr<FileDownloadDelegate> delegate) { delegate1_ = std::move(delegate); }
    const std::string& url() const { return url_; }
    const std::string& BagId() const { return BagId_; }
    double sinderint() const { return sinderint_; }
    const std::string& BookId() const { return BookId_; }
    const std::shared_ptr<ui::ProgressView>& sli() const { return sli_; }
    const std::shared_ptr<ui::Label>& mylabel() const { return mylabel_; }
    const std::shared_ptr<net::UrlConnection>& urlConnection() const { return urlConnection_; }

    // net::UrlConnection::Delegate
    void connectionDidReceiveResponse(net::UrlConnection&, int status, long long expectedLength) override;
    void connectionDidReceiveData(net::UrlConnection&, std::string_view chunk) override;
    void connectionDidFinishLoading(net::UrlConnection&) override;
    void connectionDidFailWithError(net::UrlConnection&, net::ErrorKind, const std::string& text) override;

    std::string className() const override { return "FileDownload2"; }

private:
    enum class Phase { Running, Finished, Failed, Stopped };
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void startDownload();
    void failLater(const std::string& why);
    void failTransfer(const std::string& why);
    // Ends the transfer and the file; the temporary file is removed unless it became the package.
    void endTransfer();
    void setRowState(const char* state);
    void removeFromQueue();

    std::string savedPath_;
    std::unique_ptr<std::FILE, FileCloser> fhandle_;
    std::string temporaryPath_;
    std::optional<Response> downloadResponse_;
    uint64_t bytesReceived_ = 0;
    int primaryKey_ = 0;
    std::weak_ptr<FileDownloadDelegate> delegate1_;
    std::string url_;
    std::string BagId_;
    double sinderint_ = 0;
    std::string BookId_;
    std::shared_ptr<ui::ProgressView> sli_;
    std::shared_ptr<ui::Label> mylabel_;
    std::shared_ptr<net::UrlConnection> urlConnection_;
    Phase phase_ = Phase::Running;
    // The largest package accepted, from the operator's configuration.
    uint64_t maxBytes_ = UINT64_MAX;
    // The first bytes of the body, to test the package signature at the end.
    std::string head_;
};
