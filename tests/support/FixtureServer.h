#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port, TCP_NODELAY, one request per connection) for tests:
// canned replies by path or by path and query, status codes, delays, streamed and stalled bodies,
// bodies that trickle in real time, dropped connections, and a record of every request it received. Delays
// and stalls are measured on the test's clock (fnd::Clock, normally the manual one): a held reply goes out
// when the test advances the clock past it, or when the test releases it, never because real time has passed,
// so a busy machine cannot change what a test sees. The server also tells the main run loop while it is
// working on a reply, so the driver's waits serve the network until that reply is out.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace folia::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct FixtureReply {
    int status = 200;
    std::string body{};
    std::string contentType = "text/xml; charset=utf-8";
    Fields headers{};   // extra headers, e.g. {"Location", "..."}
    double delay = 0;   // seconds of the test clock before anything is sent
    bool drop = false;  // after the delay, close the connection without a reply
    // A streamed body: when non-empty these pieces are sent one after the other (the body is ignored),
    // chunkDelay seconds of the test clock apart; withLength announces their total length, else chunked
    // encoding.
    std::vector<std::string> chunks{};
    double chunkDelay = 0;
    bool withLength = true;
    // After the chunks, hold the connection this long (test clock) without ending the reply, then drop it.
    double stallAfterChunks = 0;
    // Above 0: a body that never ends (the body and chunks are ignored), one byte every `trickle` seconds
    // of real time, as a slow peer sends whatever the test's clock says, until the client goes.
    double trickle = 0;
};

struct FixtureRequest {
    std::string method;
    std::string path;
    std::string query;                                  // the raw text after "?", without decoding
    Fields queryFields;                                 // decoded, in the order sent
    std::string body;                                   // as received
    Fields formFields;                                  // decoded when the body is a URL-encoded form
    Fields headers;                                     // names as sent
    std::string header(const std::string& name) const;  // first value, name compared without case
};

class FixtureServer {
public:
    using Handler = std::function<FixtureReply(const FixtureRequest&)>;

    FixtureServer();
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery.
    std::string url(const std::string& pathAndQuery = "/") const;

    // A reply for a path ("/a/b.php") or for a path with its exact query ("/a/b.php?x=1"); the exact
    // query wins. Unknown paths get 404 with the body "not found".
    void setReply(const std::string& pathOrPathAndQuery, FixtureReply reply);
    void setHandler(const std::string& path, Handler handler);
    void clearReplies();

    std::vector<FixtureRequest> requests() const;
    size_t requestCount() const;
    FixtureRequest lastRequest() const;
    void clearRequests();

    // Ends every delay and stall now, as if the clock had passed them: held replies go out.
    void releaseHeld();
    // Requests whose replies are being held back now.
    size_t heldCount() const;

    // Stops listening and ends delays and stalls at once, however soon after construction; the port is
    // closed afterwards. The destructor calls it.
    void stop();

    // Percent-decoding of a query or form text ("+" is a space) into its fields, in order.
    static Fields parseFields(const std::string& text);

private:
    void serve(const httplib::Request& req, httplib::Response& res);
    // Waits until `seconds` of the test clock have passed (or the test releases held replies); false
    // when the server is stopping.
    bool pause(double seconds);

public:
    struct Shared;

private:
    class Listener;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Listener> server_;
    std::thread thread_;
    std::atomic<bool> listenerEnded_{false};
    int port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, FixtureReply> replies_;
    std::map<std::string, Handler> handlers_;
    std::vector<FixtureRequest> requests_;
};

}  // namespace folia::test
