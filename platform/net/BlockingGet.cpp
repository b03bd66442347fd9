#include "net/BlockingGet.h"

#include "net/EasyHandle.h"

namespace net {

namespace {
size_t appendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}
}  // namespace

BlockingResponse blockingGet(const std::string& url, double timeoutSeconds) {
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
    CURLcode result = curl_easy_perform(easy.get());
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    response.status = static_cast<int>(code);
    response.error = EasyHandle::kindOf(result);
    response.ok = result == CURLE_OK;
    if (!response.ok) response.body.clear();
    return response;
}

}  // namespace net
