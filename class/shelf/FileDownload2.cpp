/*
 * Runs one package transfer from request to named file. A download begins as Running and leaves
 * that phase at most once, for Finished, Failed or Stopped; from then on the connection callbacks
 * return at once. Data callbacks append to a temporary file and count bytes, and the finish
 * callback tests the result before it renames the file. Finishing, failing and stopping each call
 * endTransfer, which cancels the connection and clears the temporary file, and then release the
 * reference that startDownload took on the object.
 */
#include "shelf/FileDownload2.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "frame/AppServices.h"
#include "reader/ReadLocalService.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"
#include "shelf/DownloadQueue.h"
#include "store/data.h"
#include "ui/Label.h"
#include "ui/ProgressView.h"

namespace {

// The 17 bytes a package must begin with. Its length also sets how much of the body head_
// collects.
constexpr std::string_view kSignature = "foliareaderbag1.0";

// Only ids that stay one plain name inside the downloads folder.
bool isSafeId(const std::string& id) {
    // all_of is true for an empty string, so this case needs its own test; otherwise book 77 with
    // an empty package id would pass and become "77.flb".
    if (id.empty()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

void downloadLog(const std::string& line) {
    fnd::Log::write(fnd::LogLevel::Info, line);
}

}  // namespace

std::shared_ptr<FileDownload2> FileDownload2::initWithBagLoadInfoUrlBookIdBagIdProgressLabel(
    const void* /*bagLoadInfo*/, const std::string& url, const std::string& BookId, const std::string& BagId,
    std::shared_ptr<ui::ProgressView> progress, std::shared_ptr<ui::Label> label) {
    // Creation and start are two steps because startDownload asks for shared and weak references
    // to the object, which exist only once a shared pointer owns it.
    auto download =
        std::make_shared<FileDownload2>(Token{}, url, BookId, BagId, std::move(progress), std::move(label));
    download->startDownload();
    return download;
}

std::shared_ptr<FileDownload2> FileDownload2::startWithUrlBookIdBagIdDelegate(
    const std::string& url, const std::string& BookId, const std::string& BagId,
    std::weak_ptr<FileDownloadDelegate> delegate) {
    auto download =
        initWithBagLoadInfoUrlBookIdBagIdProgressLabel(nullptr, url, BookId, BagId, nullptr, nullptr);
    // The transfer is already running here, but its callbacks and even an immediate failure arrive
    // through the main run loop, so the delegate and the queue entry are in place before either
    // can happen.
    download->setDelegate1(std::move(delegate));
    download->setPrimaryKey(primaryKeyOfBookIdBagId(BookId, BagId));
    if (auto app = AppServices::current()) app->queue().push_back(download);
    return download;
}

std::string FileDownload2::urlOfBookIdBagIdListUrl(const std::string& BookId, const std::string& BagId,
                                                   const std::optional<std::string>& listUrl) {
    // An empty list URL counts as none. Without one, package 1 starts at chapter 1 and package 3
    // at 30 * 3 - 29 = 61, sent as zid with znum 30.
    if (listUrl && !listUrl->empty()) return *listUrl;
    // Computed wide: 30 times any 32-bit package number fits.
    const long long first = 30LL * fnd::intValue32(BagId) - 29;
    auto service = std::make_shared<ServiceBase>();
    return service->returnUrl("bc_chapter_download.php", QueryParams()
                                                             .add("bid", BookId)
                                                             .add("zid", std::to_string(first))
                                                             .add("znum", "30")
                                                             .add("vs", "1.0"));
}

// The ids are joined as text before the conversion, so "77" and "3" give 773, not 80. Different
// pairs can share a key, which is why lookups compare both ids instead.
int FileDownload2::primaryKeyOfBookIdBagId(const std::string& BookId, const std::string& BagId) {
    return fnd::intValue32(BookId + BagId);
}

std::vector<std::shared_ptr<FileDownload2>> FileDownload2::downloadsInQueueOfBookIdBagId(
    const std::string& BookId, const std::string& BagId) {
    return DownloadQueue::downloadsOf(BookId, BagId);
}

void FileDownload2::stopDownloadsOfBookIdBagId(const std::string& BookId, const std::string& BagId) {
    DownloadQueue::stopAndRemove(BookId, BagId);
}

FileDownload2::FileDownload2(Token, std::string url, std::string BookId, std::string BagId,
                             std::shared_ptr<ui::ProgressView> progress, std::shared_ptr<ui::Label> label)
    : url_(std::move(url)),
      BagId_(std::move(BagId)),
      BookId_(std::move(BookId)),
      sli_(std::move(progress)),
      mylabel_(std::move(label)) {}

// Covers a download dropped while still running. It only frees the connection and the file: there
// is no row change, no delegate call and no shared reference to itself, which an object under
// destruction can no longer give.
FileDownload2::~FileDownload2() {
    if (phase_ == Phase::Running) {
        phase_ = Phase::Stopped;
        endTransfer();
    }
}

std::string FileDownload2::getDocumentPath() {
    return fnd::Paths::documents().string();
}

// Meaningful only after startDownload has set savedPath_, which supplies the folder and its
// closing slash.
std::string FileDownload2::packagePath() const {
    return savedPath_ + BookId_ + BagId_ + ".flb";
}

bool FileDownload2::isDownloadOfBookIdBagId(const std::string& BookId, const std::string& BagId) const {
    return BookId_ == BookId && BagId_ == BagId;
}

void FileDownload2::startDownload() {
    savedPath_ = getDocumentPath() + "/Foliadownloads/";
    downloadResponse_.reset();
    // Taken before the first check that can fail, because failTransfer releases this reference on
    // those paths as well.
    fnd::keepAlive(sharedAs<FileDownload2>());

    // Tested before any path is built from the ids, so the removal and creation below stay inside
    // the downloads folder.
    if (!isSafeId(BookId_) || !isSafeId(BagId_)) return failLater("package id unusable as a file name");
    if (!fnd::Paths::makeFolders(savedPath_)) return failLater("downloads folder cannot be made");
    // A new attempt replaces whatever an earlier one left under the package's name.
    fnd::Paths::removeFile(packagePath());

    std::string pattern = packagePath() + DownloadQueue::kTemporaryMark + "XXXXXX";
    // mkstemp creates the file and writes the chosen letters over the six X in place, so pattern
    // holds the real name afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return failLater("package file cannot be created");
    // Recorded before fdopen, so that if fdopen fails, endTransfer still finds and deletes the
    // file just created.
    temporaryPath_ = pattern;
    // On success the stream owns the descriptor and closes it; only on failure must it be closed
    // by hand.
    fhandle_.reset(::fdopen(fd, "wb"));
    if (!fhandle_) {
        ::close(fd);
        return failLater("package file cannot be opened");
    }
    const OperatorConfig& limits = OperatorConfig::current();
    maxBytes_ = static_cast<uint64_t>(limits.packageMaxBytes);
    urlConnection_ =
        net::UrlConnection::connectionWithURL(url_, weakAs<net::UrlConnection::Delegate>(), 60,
                                              {limits.downloadMinBytesPerSecond, limits.downloadSlowSeconds});
}

// Puts the failure off to a later turn of the main run loop, so a starter gets its download back
// before hearing that it failed. The captured reference keeps the object alive until then, and the
// phase is tested again because the download may have been stopped in between.
void FileDownload2::failLater(const std::string& why) {
    auto self = sharedAs<FileDownload2>();
    fnd::RunLoop::main().post([self, why] {
        if (self->phase_ == Phase::Running) self->failTransfer(why);
    });
}

void FileDownload2::connectionDidReceiveResponse(net::UrlConnection&, int status, long long expectedLength) {
    if (phase_ != Phase::Running) return;
    bytesReceived_ = 0;
    downloadResponse_ = Response{status, expectedLength};
    if (status < 200 || status > 299) return failTransfer("HTTP status " + std::to_string(status));
    // An unannounced length is -1 and passes; the running count in the data callback then enforces
    // the limit. The test for a positive value also keeps -1 from turning into a huge unsigned
    // number.
    if (expectedLength > 0 && static_cast<uint64_t>(expectedLength) > maxBytes_)
        return failTransfer("announced length beyond the package limit");
    setRowState("1");
}

void FileDownload2::connectionDidReceiveData(net::UrlConnection&, std::string_view chunk) {
    if (phase_ != Phase::Running) return;
    bytesReceived_ += chunk.size();
    // Checked before the write, so the file never grows past the limit.
    if (bytesReceived_ > maxBytes_) return failTransfer("body beyond the package limit");
    // Without a positive length there is nothing to divide by, so progress stays where it was.
    // With 512 of 2048 bytes the fraction is 0.25 and the label reads "25%"; the cast cuts off
    // decimals, so 99.9 shows as 99.
    if (downloadResponse_ && downloadResponse_->expectedContentLength > 0) {
        const float fraction =
            static_cast<float>(bytesReceived_) / static_cast<float>(downloadResponse_->expectedContentLength);
        sinderint_ = fraction;
        if (sli_) sli_->setProgress(fraction);
        if (mylabel_) mylabel_->setText(fnd::format("%d%%", static_cast<int>(fraction * 100)));
    }
    // The signature may be split over chunks: if the first brings 10 bytes, the next adds at most
    // 7. A shorter chunk simply adds what it has.
    if (head_.size() < kSignature.size()) head_.append(chunk.substr(0, kSignature.size() - head_.size()));
    if (std::fwrite(chunk.data(), 1, chunk.size(), fhandle_.get()) != chunk.size()) {
        failTransfer("package file cannot be written");
    }
}

void FileDownload2::connectionDidFinishLoading(net::UrlConnection& connection) {
    if (phase_ != Phase::Running) return;
    // Only a body that says where it ends and ends there is whole.
    if (!connection.bodyDelimited()) return failTransfer("reply ended without a length");
    // A length of 0 is compared too; only an unannounced one skips the test.
    if (downloadResponse_ && downloadResponse_->expectedContentLength >= 0 &&
        bytesReceived_ != static_cast<uint64_t>(downloadResponse_->expectedContentLength))
        return failTransfer("reply ended before its length");
    // A body shorter than the signature fails here as well, since head_ is then too short to be
    // equal.
    if (head_ != kSignature) return failTransfer("reply is not a package file");
    // Released from its owner so that the result of closing can be tested and the file is not
    // closed twice. Closing writes out buffered data, so a full disk may show only now, and it
    // must happen before the check below reads the file by its path.
    std::FILE* file = fhandle_.release();
    if (std::fclose(file) != 0) return failTransfer("package file cannot be written");
    // A body cut short can still match the length it was sent with; only a package whose chapters all
    // read counts as downloaded.
    if (!ReadLocalService::isReadablePackageFile(temporaryPath_, temporaryPath_ + ".check"))
        return failTransfer("package file is damaged");
    std::error_code error;
    // Both names are in the same folder, so the package name appears in one step with the whole
    // content behind it.
    std::filesystem::rename(temporaryPath_, packagePath(), error);
    if (error) return failTransfer("package file cannot be named");
    // An empty path tells endTransfer that there is no temporary file left to remove.
    temporaryPath_.clear();

    // The delegate, the queue and the final release may each drop a reference; this one keeps the
    // object valid until the method returns.
    auto self = sharedAs<FileDownload2>();
    // Set before the delegate is called, so a stopDownload from inside that call does nothing. The
    // row is written first too, so the delegate already reads "2".
    phase_ = Phase::Finished;
    setRowState("2");
    if (auto delegate = delegate1_.lock()) delegate->downloadComplete(*this);
    endTransfer();
    removeFromQueue();
    fnd::releaseKept(static_cast<const void*>(this));
}

void FileDownload2::connectionDidFailWithError(net::UrlConnection&, net::ErrorKind, const std::string& text) {
    if (phase_ != Phase::Running) return;
    failTransfer(text);
}

// Expects a running download. The phase changes before anything else is touched, and the row,
// files and queue are settled before the delegate hears of it, so a delegate that starts the
// package again finds no trace of this attempt in the queue.
void FileDownload2::failTransfer(const std::string& why) {
    auto self = sharedAs<FileDownload2>();
    downloadLog("package " + BookId_ + "/" + BagId_ + " failed: " + why);
    phase_ = Phase::Failed;
    setRowState("3");
    endTransfer();
    // A failed download leaves the queue; a restart is a new one.
    DownloadQueue::remove(*this);
    if (auto delegate = delegate1_.lock()) delegate->downloadCompleteFail(*this);
    fnd::releaseKept(static_cast<const void*>(this));
}

void FileDownload2::stopDownload() {
    if (phase_ != Phase::Running) return;
    auto self = sharedAs<FileDownload2>();
    // Changed before the cancel, so a callback arriving during it is ignored.
    phase_ = Phase::Stopped;
    endTransfer();
    fnd::releaseKept(static_cast<const void*>(this));
}

// Can run at any stage of a transfer, because each step copes with a part that was never opened or
// is already gone. The file is closed before it is deleted.
void FileDownload2::endTransfer() {
    if (urlConnection_) urlConnection_->cancel();
    fhandle_.reset();
    if (!temporaryPath_.empty()) {
        fnd::Paths::removeFile(temporaryPath_);
        temporaryPath_.clear();
    }
}

void FileDownload2::setRowState(const char* state) {
    data store;
    store.changeBagStateBagidState(BookId_, BagId_, std::string(state));
}

void FileDownload2::removeFromQueue() {
    DownloadQueue::removeAll(BookId_, BagId_);
}
