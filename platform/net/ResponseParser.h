#pragma once
// Reads one HTTP/1.x response from the bytes of its connection as they arrive: the status line and
// headers, then the body, whether its end is given by a length, by chunked encoding or by the peer
// closing. Interim 1xx responses are skipped. A body the request allowed to be compressed (gzip or
// deflate) is handed on decompressed, in pieces of bounded size, so that a caller's size limit holds
// whatever the compressed bytes expand to. Nothing here trusts the peer: every length is checked, the
// head has a size limit, and a malformed response ends with an error rather than a guess.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class ResponseParser {
public:
    // Receives body bytes as they are decoded; returning false stops the parse (feed returns false and
    // error() stays empty, since the caller chose to stop).
    using BodySink = std::function<bool(std::string_view)>;

    // decode: the request offered "gzip, deflate", so a Content-Encoding of either is undone; without
    // it the body is handed on exactly as sent. noBody: the request was a HEAD (no body follows).
    explicit ResponseParser(bool decode, bool noBody = false);
    ~ResponseParser();
    ResponseParser(const ResponseParser&) = delete;
    ResponseParser& operator=(const ResponseParser&) = delete;

    // Takes the next bytes read from the connection, in any split. False when the response is
    // malformed (error() says how) or the sink stopped it. Bytes after the end of the response are
    // not taken: the connection is then not used again (see keepAlive()).
    bool feed(std::string_view bytes, const BodySink& sink);
    // The peer closed the connection. Ends a body that runs to the close; false when the response is
    // cut short (head incomplete, fewer bytes than its length, chunked body without its last chunk,
    // compressed stream unfinished).
    bool finishAtClose(const BodySink& sink);

    // The head of the final (non-1xx) response has been read.
    bool headDone() const;
    // The whole response, body included, has been read.
    bool done() const;
    int status() const;
    // Header names in lower case, values trimmed, in the order received.
    const std::vector<std::pair<std::string, std::string>>& headers() const;
    // The first value of a header (name compared without case), or "".
    std::string header(std::string_view name) const;
    // The body's length as the head gives it, -1 when it does not (chunked or up to the close).
    long long contentLength() const;
    bool chunked() const;
    // Once done(): whether the connection may carry another request (HTTP/1.1 without
    // "Connection: close", or HTTP/1.0 with "keep-alive"; a body delimited by length or chunks; no
    // bytes beyond the response).
    bool keepAlive() const;
    // Why the parse failed, for logs and error texts; empty when it did not.
    const std::string& error() const;
    // True when the failure was a Content-Encoding that is not offered or a stream that does not
    // decompress (the request fails as "other", not as a broken connection).
    bool decodingFailed() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace net
