#include "net/TlsSession.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

// The TLS library is reached only through the pointers below, resolved from the loaded library: the
// program itself never links it, so a process that meets no https URL never maps it. Its headers give
// the declarations (for the pointer types) and the constants.

namespace net {

namespace {

#define FOLIA_TLS_FUNCTIONS(X)          \
    X(TLS_client_method)                \
    X(SSL_CTX_new)                      \
    X(SSL_CTX_free)                     \
    X(SSL_CTX_ctrl)                     \
    X(SSL_CTX_set_options)              \
    X(SSL_CTX_set_default_verify_paths) \
    X(SSL_CTX_set_verify)               \
    X(SSL_new)                          \
    X(SSL_free)                         \
    X(SSL_set_fd)                       \
    X(SSL_ctrl)                         \
    X(SSL_set1_host)                    \
    X(SSL_get0_param)                   \
    X(SSL_set_connect_state)            \
    X(SSL_do_handshake)                 \
    X(SSL_read_ex)                      \
    X(SSL_write_ex)                     \
    X(SSL_get_error)                    \
    X(SSL_pending)                      \
    X(SSL_get_verify_result)            \
    X(X509_VERIFY_PARAM_set1_ip_asc)    \
    X(X509_verify_cert_error_string)    \
    X(ERR_clear_error)                  \
    X(ERR_get_error)                    \
    X(ERR_reason_error_string)

// The loaded library's entry points and the one client context every session shares: the trust
// store is read once, when the context is made, not for each session.
struct Library {
#define FOLIA_TLS_POINTER(name) decltype(&::name) name = nullptr;
    FOLIA_TLS_FUNCTIONS(FOLIA_TLS_POINTER)
#undef FOLIA_TLS_POINTER
    SSL_CTX* context = nullptr;
    std::string error;  // why there is no context
};

// The first reason on this thread's error queue, emptying the queue; empty when it holds none.
std::string takeQueuedReason(const Library& lib) {
    const unsigned long code = lib.ERR_get_error();
    lib.ERR_clear_error();
    if (code == 0) return {};
    if (ERR_GET_LIB(code) == ERR_LIB_SSL && ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        return "connection closed";
    if (const char* reason = lib.ERR_reason_error_string(code)) return reason;
    char text[32];
    std::snprintf(text, sizeof text, "TLS error %lx", code);
    return text;
}

void load(Library& lib) {
    // The library brings its crypto library with it; a handle's symbol search covers both.
    void* handle = ::dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        lib.error = std::string("the TLS library could not be loaded") + (why ? std::string(": ") + why : "");
        return;
    }
#define FOLIA_TLS_RESOLVE(name)                                             \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (!lib.name) {                                                        \
        lib.error = "the TLS library has no " #name;                        \
        return;                                                             \
    }
    FOLIA_TLS_FUNCTIONS(FOLIA_TLS_RESOLVE)
#undef FOLIA_TLS_RESOLVE

    lib.ERR_clear_error();
    SSL_CTX* context = lib.SSL_CTX_new(lib.TLS_client_method());
    if (!context) {
        const std::string reason = takeQueuedReason(lib);
        lib.error = "the TLS context could not be made" + (reason.empty() ? "" : ": " + reason);
        return;
    }
    // The macros of these settings expand to SSL_CTX_ctrl, which is called through its pointer.
    if (lib.SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1 ||
        lib.SSL_CTX_set_default_verify_paths(context) != 1) {
        const std::string reason = takeQueuedReason(lib);
        lib.error = "the TLS context could not be set up" + (reason.empty() ? "" : ": " + reason);
        lib.SSL_CTX_free(context);
        return;
    }
    lib.SSL_CTX_ctrl(context, SSL_CTRL_MODE,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
    lib.SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    lib.SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    lib.ERR_clear_error();
    lib.context = context;
}

// Loaded once per process, by whichever thread starts the first session.
const Library& library() {
    static Library lib;
    static std::once_flag once;
    std::call_once(once, [] { load(lib); });
    return lib;
}

// The library writes to its socket with write(2), which raises SIGPIPE on a connection the peer has
// closed: for the length of each call the signal is held and any it raised is taken back, so a peer
// that has gone is an error return, in any process and on any thread.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHeld() {
        if (!wasPending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec none{0, 0};
                sigtimedwait(&pipe_, nullptr, &none);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

bool isAddressLiteral(const std::string& host) {
    in6_addr address;
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

}  // namespace

struct TlsSession::Impl {
    enum class Step { Handshake, Read, Write };

    Impl(const Library& library, SSL* session) : lib(library), ssl(session) {}
    ~Impl() { lib.SSL_free(ssl); }

    // Before each call: this thread's queue may hold another session's leftovers, and errno is read
    // after a failed system call.
    void beforeCall() {
        lib.ERR_clear_error();
        errno = 0;
    }

    // What a call that returned `result` (not success) means, by the library's error code.
    Io outcome(int result, Step step) {
        const int systemError = errno;
        switch (lib.SSL_get_error(ssl, result)) {
            case SSL_ERROR_WANT_READ:
                return Io::WantRead;
            case SSL_ERROR_WANT_WRITE:
                return Io::WantWrite;
            case SSL_ERROR_ZERO_RETURN:
                lib.ERR_clear_error();
                if (step == Step::Read) return Io::Closed;
                return fail("connection closed");
            case SSL_ERROR_SYSCALL: {
                std::string reason = takeQueuedReason(lib);
                if (!reason.empty()) return fail(std::move(reason));
                // No queued reason: the socket ended (read) or the system call itself failed.
                if (step == Step::Read || systemError == 0) return fail("connection closed");
                return fail(std::generic_category().message(systemError));
            }
            default: {
                std::string reason = takeQueuedReason(lib);
                const long verified = lib.SSL_get_verify_result(ssl);
                if (verified != X509_V_OK) return fail(lib.X509_verify_cert_error_string(verified));
                return fail(reason.empty() ? "TLS failure" : std::move(reason));
            }
        }
    }

    Io fail(std::string why) {
        error = std::move(why);
        failed = true;
        return Io::Failed;
    }

    const Library& lib;
    SSL* ssl;
    bool failed = false;
    std::string error;
};

std::unique_ptr<TlsSession> TlsSession::start(int fd, const std::string& host, std::string* error) {
    auto refuse = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const Library& lib = library();
    if (!lib.context) return refuse(lib.error);
    // An empty name would switch the name check off, and one with a NUL would check a shorter name.
    if (host.empty() || host.find('\0') != std::string::npos)
        return refuse("no host to check the TLS peer against");
    if (fd < 0) return refuse("no socket for the TLS session");

    lib.ERR_clear_error();
    SSL* ssl = lib.SSL_new(lib.context);
    if (!ssl) {
        const std::string reason = takeQueuedReason(lib);
        return refuse("the TLS session could not be made" + (reason.empty() ? "" : ": " + reason));
    }
    auto impl = std::make_unique<Impl>(lib, ssl);
    bool ready = lib.SSL_set_fd(ssl, fd) == 1;
    if (ready && isAddressLiteral(host)) {
        // An address is checked against the certificate's IP entries and is never sent as the server name.
        ready = lib.X509_VERIFY_PARAM_set1_ip_asc(lib.SSL_get0_param(ssl), host.c_str()) == 1;
    } else if (ready) {
        ready = lib.SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                             const_cast<char*>(host.c_str())) == 1 &&
                lib.SSL_set1_host(ssl, host.c_str()) == 1;
    }
    if (!ready) {
        const std::string reason = takeQueuedReason(lib);
        return refuse("the TLS session could not be set up for " + host +
                      (reason.empty() ? "" : ": " + reason));
    }
    lib.SSL_set_connect_state(ssl);
    return std::unique_ptr<TlsSession>(new TlsSession(std::move(impl)));
}

TlsSession::TlsSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// No shutdown exchange: that could wait on the peer, and the caller closes the socket anyway.
TlsSession::~TlsSession() = default;

TlsSession::Io TlsSession::handshake() {
    Impl& s = *impl_;
    if (s.failed) return Io::Failed;
    s.beforeCall();
    SigpipeHeld held;
    const int result = s.lib.SSL_do_handshake(s.ssl);
    if (result == 1) return Io::Ok;
    return s.outcome(result, Impl::Step::Handshake);
}

TlsSession::Io TlsSession::read(char* buffer, size_t capacity, size_t* count) {
    Impl& s = *impl_;
    if (s.failed) return Io::Failed;
    if (capacity == 0) {
        *count = 0;
        return Io::Ok;
    }
    s.beforeCall();
    size_t moved = 0;
    SigpipeHeld held;
    const int result = s.lib.SSL_read_ex(s.ssl, buffer, capacity, &moved);
    if (result == 1) {
        *count = moved;
        return Io::Ok;
    }
    return s.outcome(result, Impl::Step::Read);
}

// After WantWrite or WantRead the caller offers the same bytes again (from wherever they now are).
TlsSession::Io TlsSession::write(const char* buffer, size_t size, size_t* count) {
    Impl& s = *impl_;
    if (s.failed) return Io::Failed;
    if (size == 0) {
        *count = 0;
        return Io::Ok;
    }
    s.beforeCall();
    size_t moved = 0;
    SigpipeHeld held;
    const int result = s.lib.SSL_write_ex(s.ssl, buffer, size, &moved);
    if (result == 1) {
        *count = moved;
        return Io::Ok;
    }
    return s.outcome(result, Impl::Step::Write);
}

// Only bytes of a record already decrypted count: a partly received record needs the socket anyway.
bool TlsSession::hasBuffered() const {
    return !impl_->failed && impl_->lib.SSL_pending(impl_->ssl) > 0;
}

const std::string& TlsSession::error() const {
    return impl_->error;
}

}  // namespace net
