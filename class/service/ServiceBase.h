#pragma once
// The base of every server call but the package-file download and the usage report: one object per
// kind of request. It builds the URL from a host role, the path and the common device suffix, sends it
// through the HTTP client (a GET, or a URL-encoded form POST once fields were added), reads the reply
// as UTF-8 from the character set it declares, checks that it is the reply asked for, lets the subclass
// read it and tells the delegate by handle. A reply that is not valid in its declared character set
// (UTF-8 when it declares none) is a failed call, as an error page or an empty reply is; so is one that
// is not the XML document the service names (replyForm): a text that does not parse whole, a document
// of another root, or one without what the root must carry. No screen sees such a reply.
//
// Owner's order: make the service (std::make_shared), setDelegate, optionally setIsalert, call the
// subclass's request operation; then serviceStarted and either serviceFinished or serviceFailed.
// A new request on the same object, or releasing the object, cancels the one in flight, which then
// calls nobody.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "service/QueryParams.h"
#include "service/ReturnCode.h"
#include "service/ServiceDelegate.h"

namespace net {
class HttpRequest;
}
namespace xml {
class Element;
class IndexedDocument;
}  // namespace xml

class ServiceBase : public fnd::Object {
public:
    ServiceBase();
    ~ServiceBase() override;

    int handle() const { return handle_; }
    std::weak_ptr<ServiceDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ServiceDelegate> delegate) { delegate_ = std::move(delegate); }
    // A background call whose failure never raises an alert.
    bool isalert() const { return isalert_; }
    void setIsalert(bool isalert) { isalert_ = isalert; }
    // Message of the alert raised when the call cannot connect or times out; empty: no alert.
    const std::string& alertstr() const { return alertstr_; }
    void setAlertstr(std::string alertstr) { alertstr_ = std::move(alertstr); }
    const std::shared_ptr<ReturnCode>& returnCode() const { return returnCode_; }
    // The suffix as last computed.
    const std::string& ThePostFix() const { return ThePostFix_; }
    const std::shared_ptr<net::HttpRequest>& request() const { return request_; }
    // Cancels the previous request (its callbacks cleared first) and keeps the new one.
    void setRequest(std::shared_ptr<net::HttpRequest> request);
    // One "&key=value" per field added since the last send, in order; absent before the first.
    const std::optional<std::string>& dataParams() const { return dataParams_; }

    bool checkXMLHeaderWithRequest() const { return true; }

    // A request for "http://<host of role 0>/reader/<path>?<query><suffix>". Every service builds its
    // address this way, its values in the query, so that each value is escaped.
    void InitCommonParamsWithURL(const std::string& path, const QueryParams& query);
    // A request for "<url>?<query><suffix>"; the URL ends at its path.
    void InitOptionURL(const std::string& url, const QueryParams& query);
    // "http://<host of role 1>/reader/<path>?<query><suffix>"; sends nothing.
    std::string returnUrl(const std::string& path, const QueryParams& query);
    // "<url>?<query>" followed by a fresh suffix.
    std::string returnPVUrl(const std::string& url, const QueryParams& query);
    // The same with the address text as given, nothing escaped: for a fixed address alone.
    void InitCommonParamsWithURL(const std::string& path);
    void InitOptionURL(const std::string& url);
    std::string returnUrl(const std::string& path);
    std::string returnPVUrl(const std::string& url);
    // A fresh suffix alone; also used on a service that never sends.
    std::string getSnc();
    // Adds a form field, which makes the request a POST. Call after InitOptionURL or
    // InitCommonParamsWithURL and before sendPost.
    void addParamWithValue(const std::optional<std::string>& key, const std::string& value);
    // Starts the current request, with a reply-cache folder of its own in "ResponseCache".
    void sendPost();

    // The check value "enc" of the current moment.
    std::string aboutTheENC() const;
    // Recomputes ThePostFix.
    void aboutTheDivce();

    // The device identifier: MD5 (lower-case hex) of the Wi-Fi hardware address written as six upper-case
    // two-digit bytes joined by ":".
    static std::string deviceIdentifier();
    // The model name the servers know for a machine identifier; empty when unknown.
    static std::string modelNameOfMachine(const std::string& machine);
    // Where the reply-cache folders go.
    static std::string responseCacheFolder();

    // What a reply must be for the call to have succeeded: an XML document whose root element has this
    // name and carries these attributes and child elements.
    struct ReplyForm {
        // Empty for a reply that is not read as XML: its text is handed to parseOwnedXML as it is.
        std::string root;
        std::vector<std::string> attributes;
        std::vector<std::string> children;
        // A reply of thousands of rows, read as an index of the root's children (parseIndexedReply).
        bool indexed = false;
    };
    // The form of the reply to the request made last; by default none (the text is handed over).
    virtual ReplyForm replyForm() const { return {}; }

    // Reads a reply's text as one that arrived is read: true when it has the service's form (or the
    // service names none) and was handed over, parsed once; false, with nothing read, when it is not the
    // reply the call asked for.
    bool readReply(std::string text);
    // Reads a text into the service's properties without checking its form: the text is parsed and its
    // root (empty when it does not parse) given to parseReply.
    virtual void parseXML(const std::string& text);

    std::string className() const override { return "ServiceBase"; }

protected:
    void setHandle(int handle) { handle_ = handle; }
    // The subclass reads a reply that has its form here, parsed once by the base; the base does nothing.
    virtual void parseReply(const xml::Element&) {}
    // The same for a form read as an index.
    virtual void parseIndexedReply(const xml::IndexedDocument&) {}
    // The reply of a service without a form, its text handed over instead of copied. By default it is
    // read by parseXML.
    virtual void parseOwnedXML(std::string text) { parseXML(text); }
    // Called by sendPost before the cache key is built; does nothing.
    virtual void getCommonParams() {}

    // Spare slots of the designed record that the layer never fills.
    std::shared_ptr<net::HttpRequest> requeset_;
    std::string userName_;
    std::string userPassword_;
    std::string lastLoginTime_;
    std::optional<std::string> commonParams_;

private:
    void newRequest(const std::string& url);
    void requestStarted(net::HttpRequest& request);
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    void fail(net::HttpRequest& request);
    void showFailureAlert();

    int handle_ = 0;
    std::weak_ptr<ServiceDelegate> delegate_;
    std::shared_ptr<ReturnCode> returnCode_;
    std::optional<std::string> dataParams_;
    std::string ThePostFix_;
    bool isalert_ = false;
    std::string alertstr_;
    std::shared_ptr<net::HttpRequest> request_;
};
