#pragma once
// TLS over a connected non-blocking socket, for https URLs. The system's TLS library is loaded the
// first time a session is made, not at start: the app's own servers speak plain HTTP, and a process
// that never meets an https URL never maps the library. The peer's certificate chain is checked
// against the system's trust store and its name (or IP address) against the URL's host; a session
// whose peer fails either check fails its handshake.
#include <cstddef>
#include <memory>
#include <string>

namespace net {

class TlsSession {
public:
    enum class Io {
        Ok,         // done (for read/write: some bytes moved)
        WantRead,   // call again once the socket is readable
        WantWrite,  // call again once the socket is writable
        Closed,     // the peer closed the TLS session cleanly (read only)
        Failed,     // error() says why; the session is unusable
    };

    // A session on `fd` (connected, non-blocking, still owned and closed by the caller) for `host`
    // (the URL's host: a name, an IPv4 address or an IPv6 address without brackets). nullptr with
    // *error set when the library cannot be loaded or set up.
    static std::unique_ptr<TlsSession> start(int fd, const std::string& host, std::string* error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    Io handshake();
    // At most `capacity` bytes into `buffer`; *count is set when Ok.
    Io read(char* buffer, size_t capacity, size_t* count);
    // Some of `size` bytes; *count is set when Ok.
    Io write(const char* buffer, size_t size, size_t* count);
    // Decrypted bytes are waiting that a read returns without the socket becoming readable.
    bool hasBuffered() const;
    const std::string& error() const;

private:
    struct Impl;
    explicit TlsSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
