#include "service/ServiceBase.h"

#include <utility>

#include "codec/Charset.h"
#include "codec/Digest.h"
#include "foundation/Paths.h"
#include "net/HttpRequest.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "xml/XmlDocument.h"
#include "xml/XmlIndex.h"

namespace {

// Whether a root has the form's name and attributes; its children are asked of the reading.
bool rootHasForm(const xml::Element& root, const ServiceBase::ReplyForm& form) {
    if (!root || root.name() != form.root) return false;
    for (const std::string& attribute : form.attributes) {
        if (!root.hasAttribute(attribute)) return false;
    }
    return true;
}

}  // namespace

ServiceBase::ServiceBase() : returnCode_(std::make_shared<ReturnCode>()) {}

ServiceBase::~ServiceBase() {
    setRequest(nullptr);
}

void ServiceBase::setRequest(std::shared_ptr<net::HttpRequest> request) {
    if (request_ && request_ != request) {
        request_->clearCallbacks();
        request_->cancel();
    }
    request_ = std::move(request);
}

std::string ServiceBase::responseCacheFolder() {
    return (fnd::Paths::caches() / "ResponseCache").string();
}

void ServiceBase::newRequest(const std::string& url) {
    setRequest(net::HttpRequest::requestWithURL(url + ThePostFix_));
    // No reply of a server call needs more; a larger one is refused before it fills the memory.
    request_->setMaxResponseBytes(static_cast<size_t>(OperatorConfig::current().serviceReplyMaxBytes));
    net::HttpRequest::setShouldUpdateNetworkActivityIndicator(false);
}

void ServiceBase::InitCommonParamsWithURL(const std::string& path) {
    aboutTheDivce();
    newRequest("http://" + HostList::hostOfRole(0) + "/reader/" + path);
}

void ServiceBase::InitOptionURL(const std::string& url) {
    aboutTheDivce();
    newRequest(url);
}

std::string ServiceBase::returnUrl(const std::string& path) {
    aboutTheDivce();
    return "http://" + HostList::hostOfRole(1) + "/reader/" + path + ThePostFix_;
}

std::string ServiceBase::returnPVUrl(const std::string& url) {
    aboutTheDivce();
    return url + ThePostFix_;
}

void ServiceBase::InitCommonParamsWithURL(const std::string& path, const QueryParams& query) {
    InitCommonParamsWithURL(path + "?" + query.text());
}

void ServiceBase::InitOptionURL(const std::string& url, const QueryParams& query) {
    InitOptionURL(url + "?" + query.text());
}

std::string ServiceBase::returnUrl(const std::string& path, const QueryParams& query) {
    return returnUrl(path + "?" + query.text());
}

std::string ServiceBase::returnPVUrl(const std::string& url, const QueryParams& query) {
    return returnPVUrl(url + "?" + query.text());
}

std::string ServiceBase::getSnc() {
    aboutTheDivce();
    return ThePostFix_;
}

void ServiceBase::addParamWithValue(const std::optional<std::string>& key, const std::string& value) {
    if (!key) return;
    if (request_) request_->addPostValue(*key, value);
    if (!dataParams_) dataParams_.emplace();
    *dataParams_ += "&" + *key + "=" + value;
}

void ServiceBase::sendPost() {
    if (!request_) return;
    std::weak_ptr<ServiceBase> weakSelf = sharedAs<ServiceBase>();
    request_->setOnStarted([weakSelf](net::HttpRequest& request) {
        if (auto self = weakSelf.lock()) self->requestStarted(request);
    });
    request_->setOnFinished([weakSelf](net::HttpRequest& request) {
        if (auto self = weakSelf.lock()) self->requestFinished(request);
    });
    request_->setOnFailed([weakSelf](net::HttpRequest& request) {
        if (auto self = weakSelf.lock()) self->requestFailed(request);
    });

    getCommonParams();
    const std::string key = request_->url() + "?" + "platform_n=" + commonParams_.value_or("(null)") +
                            dataParams_.value_or("(null)");
    request_->setDownloadCacheFolder(fnd::Paths::caches() / "ResponseCache" / codec::md5Hex(key));
    request_->startAsynchronous();
    dataParams_.reset();
}

void ServiceBase::requestStarted(net::HttpRequest&) {
    if (auto delegate = delegate_.lock()) delegate->serviceStarted(handle_);
}

void ServiceBase::requestFinished(net::HttpRequest& request) {
    // An error page is a failure, and so is a reply that holds no text: either way the owner is told, so
    // that its loading wheel or splash does not wait for ever.
    if (request.responseStatusCode() >= 400) return fail(request);
    // A reply is read in the character set it declares (UTF-8 when it names none). One that is not valid
    // in it is a failure too: read with its unreadable bytes left out it would be parsed into garbled
    // values, or into what looks like an answer.
    const std::string& body = request.responseData();
    if (body.empty()) return fail(request);
    std::optional<std::string> text =
        codec::textInCharset(body, codec::declaredCharset(request.responseHeader("Content-Type"), body));
    if (!text || text->empty()) return fail(request);

    // A reply the server did not mean (a proxy's page, a text cut short, a document of another call) is
    // a failure here, once for every screen, before anything is read from it.
    if (!readReply(std::move(*text))) return fail(request);
    if (auto delegate = delegate_.lock()) delegate->serviceFinished(handle_);
}

bool ServiceBase::readReply(std::string text) {
    const ReplyForm form = replyForm();
    if (form.root.empty()) {
        parseOwnedXML(std::move(text));
        return true;
    }
    if (form.indexed) {
        const xml::IndexedDocument reply = xml::IndexedDocument::parse(std::move(text));
        if (!reply || !rootHasForm(reply.root(), form)) return false;
        for (const std::string& child : form.children) {
            if (reply.children(child).empty()) return false;
        }
        parseIndexedReply(reply);
        return true;
    }
    const xml::Element root = xml::Document::parse(text).root();
    // The tree holds all it needs: a long chapter's text goes before it is read.
    std::string().swap(text);
    if (!rootHasForm(root, form)) return false;
    for (const std::string& child : form.children) {
        if (!root.child(child)) return false;
    }
    parseReply(root);
    return true;
}

void ServiceBase::parseXML(const std::string& text) {
    parseReply(xml::Document::parse(text).root());
}

void ServiceBase::requestFailed(net::HttpRequest& request) {
    fail(request);
}

void ServiceBase::fail(net::HttpRequest& request) {
    if (auto delegate = delegate_.lock()) delegate->serviceFailed(handle_);
    if (isalert_) return;
    const net::ErrorKind kind = request.errorKind();
    if ((kind == net::ErrorKind::ConnectionFailure || kind == net::ErrorKind::TimedOut) &&
        !alertstr_.empty()) {
        showFailureAlert();
    }
}
