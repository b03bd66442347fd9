#include "net/BlockingGet.h"

#include "net/EasyHandle.h"

namespace net {

namespace {
size_t appendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}
}  // namespace

void BlockingCancel::cancel() {
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (multi_) curl_multi_wakeup(multi_);
}

// Registers the GET's transfer with its canceller for as long as it runs.
struct BlockingCancelScope {
    BlockingCancelScope(BlockingCancel& cancel, CURLM* multi) : cancel_(cancel) {
        std::lock_guard lock(cancel_.mutex_);
        cancel_.multi_ = multi;
    }
    ~BlockingCancelScope() {
        std::lock_guard lock(cancel_.mutex_);
        cancel_.multi_ = nullptr;
    }
    BlockingCancel& cancel_;
};

namespace {

// The transfer on a multi handle of its own, so that a cancel can wake the wait at once.
CURLcode performCancellable(CURL* easy, BlockingCancel& cancel) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    {
        BlockingCancelScope scope(cancel, multi);
        bool done = false;
        while (!done && !cancel.cancelled()) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (!done && !cancel.cancelled()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

}  // namespace

BlockingResponse blockingGet(const std::string& url, double timeoutSeconds, BlockingCancel* cancel) {
    BlockingResponse response;
    if (!EasyHandle::isAcceptableUrl(url)) {
        response.error = ErrorKind::InvalidURL;
        return response;
    }
    EasyHandle easy;
    if (!easy || !easy.prepare(url, timeoutSeconds)) {
        response.error = ErrorKind::InvalidURL;
        return response;
    }
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &response.body);
    if (cancel && cancel->cancelled()) {
        response.error = ErrorKind::Cancelled;
        return response;
    }
    CURLcode result = cancel ? performCancellable(easy.get(), *cancel) : curl_easy_perform(easy.get());
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    response.status = static_cast<int>(code);
    response.error = cancel && cancel->cancelled() ? ErrorKind::Cancelled : EasyHandle::kindOf(result);
    response.ok = result == CURLE_OK;
    if (!response.ok) response.body.clear();
    return response;
}

}  // namespace net
