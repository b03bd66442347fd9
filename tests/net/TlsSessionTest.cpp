// Sessions against a TLS server on loopback that presents certificates made here: a test authority
// the process trusts (through SSL_CERT_FILE), a certificate from it for "localhost", 127.0.0.1 and
// ::1, one from it for another name, and a self-signed one. The server links the TLS library
// directly; the session under test loads it on its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "net/BlockingGet.h"
#include "net/HttpRequest.h"
#include "net/TlsSession.h"
#include "tests/support/Loopback.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

using net::TlsSession;
using Io = TlsSession::Io;

namespace {

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCert {
    void operator()(X509* cert) const { X509_free(cert); }
};

// A key and the certificate that names it.
struct Identity {
    std::unique_ptr<EVP_PKEY, FreeKey> key;
    std::unique_ptr<X509, FreeCert> cert;
};

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) std::abort();
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// An authority's certificate (no `altNames`) or a server's, signed by `issuer` or by itself when null.
Identity makeIdentity(const char* commonName, const char* altNames, const Identity* issuer) {
    static long serial = 1;
    Identity made{std::unique_ptr<EVP_PKEY, FreeKey>(EVP_EC_gen("P-256")),
                  std::unique_ptr<X509, FreeCert>(X509_new())};
    X509* cert = made.cert.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    X509_set_pubkey(cert, made.key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->cert.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    addExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    if (altNames) {
        addExtension(cert, issuerCert, NID_basic_constraints, "CA:FALSE");
        addExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
        addExtension(cert, issuerCert, NID_subject_alt_name, altNames);
    } else {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    if (issuer) addExtension(cert, issuerCert, NID_authority_key_identifier, "keyid:always");
    X509_sign(cert, issuer ? issuer->key.get() : made.key.get(), EVP_sha256());
    return made;
}

// The certificates, made once per process: the session library reads its trust store once, so every
// repetition of the tests has to meet the same authority.
struct Pki {
    Pki()
        : authority(makeIdentity("Folia Test Authority", nullptr, nullptr)),
          localhost(makeIdentity("localhost", "DNS:localhost,IP:127.0.0.1,IP:::1", &authority)),
          other(makeIdentity("other.example", "DNS:other.example", &authority)),
          selfSigned(makeIdentity("localhost", "DNS:localhost,IP:127.0.0.1", nullptr)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "folia-tls-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        const auto caFile = folder / "authority.pem";
        std::FILE* out = std::fopen(caFile.c_str(), "w");
        if (!out || PEM_write_X509(out, authority.cert.get()) != 1) std::abort();
        std::fclose(out);
        // An empty folder in place of the system's, so only the test authority is trusted.
        std::filesystem::create_directory(folder / "certs");
        setenv("SSL_CERT_FILE", caFile.c_str(), 1);
        setenv("SSL_CERT_DIR", (folder / "certs").c_str(), 1);
    }
    ~Pki() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    Identity authority, localhost, other, selfSigned;
    std::filesystem::path folder;
};

const Pki& pki() {
    static Pki made;
    return made;
}

// The trust is set before any test of the program runs: the first https request of the process, in
// whichever test it comes, makes the shared context that reads it.
class TrustTheTestAuthority : public testing::Environment {
public:
    void SetUp() override { pki(); }
};
[[maybe_unused]] testing::Environment* const kTrust =
    testing::AddGlobalTestEnvironment(new TrustTheTestAuthority);

constexpr const char* kRequest = "GET /chapter HTTP/1.1\r\nHost: localhost\r\n\r\n";
constexpr const char* kReply = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nchapter text";

// How the server meets each connection.
enum class Peer {
    Tls,                      // handshake, read the request, write the reply, close_notify
    TlsWithoutCloseNotify,    // the same, but the socket just closes after the reply
    PlainHttp,                // answers the client's hello with plain HTTP bytes
    ClosesAfterHello,         // reads the client's hello and closes
    ClosesInsideServerHello,  // reads the client's hello, sends part of a handshake record, closes
};

// A loopback server on a thread of its own, one connection at a time, blocking.
class TlsServer {
public:
    TlsServer(const Identity& identity, Peer peer) : peer_(peer) {
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, identity.cert.get());
        SSL_CTX_use_PrivateKey(context_, identity.key.get());
        listener_ = folia::test::listenOnLoopback(&port_);
        if (listener_ < 0) return;
        thread_ = std::thread([this] { serve(); });
    }
    ~TlsServer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        SSL_CTX_free(context_);
    }

    int port() const { return port_; }
    std::string request() const {
        std::lock_guard lock(mutex_);
        return request_;
    }
    // The server name the last client sent, empty when it sent none.
    std::string serverName() const {
        std::lock_guard lock(mutex_);
        return serverName_;
    }

private:
    void serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // A client that stops answering cannot hold the thread for long.
            timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            if (peer_ == Peer::Tls || peer_ == Peer::TlsWithoutCloseNotify)
                answerTls(fd);
            else
                answerRaw(fd);
            ::close(fd);
        }
    }

    void answerTls(int fd) {
        SSL* ssl = SSL_new(context_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
            std::string request;
            char buffer[512];
            size_t n = 0;
            while (request.find("\r\n\r\n") == std::string::npos &&
                   SSL_read_ex(ssl, buffer, sizeof buffer, &n) == 1)
                request.append(buffer, n);
            {
                std::lock_guard lock(mutex_);
                request_ = request;
                serverName_ = name ? name : "";
            }
            SSL_write_ex(ssl, kReply, std::strlen(kReply), &n);
            if (peer_ == Peer::Tls) SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ERR_clear_error();
    }

    // The client's hello is read whole before anything closes, so the close is an orderly end of the
    // stream and not a reset.
    void answerRaw(int fd) {
        std::string hello = readRecord(fd);
        if (peer_ == Peer::PlainHttp) {
            const std::string reply = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        } else if (peer_ == Peer::ClosesInsideServerHello) {
            // A handshake record of 64 bytes, of which only a server hello's first bytes come.
            const char part[] = {0x16, 0x03, 0x03, 0x00, 0x40, 0x02, 0x00, 0x00};
            ::send(fd, part, sizeof part, MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_WR);
        char buffer[512];
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }

    static std::string readRecord(int fd) {
        std::string record;
        char buffer[512];
        size_t wanted = 5;
        while (record.size() < wanted) {
            const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, wanted - record.size()), 0);
            if (n <= 0) break;
            record.append(buffer, static_cast<size_t>(n));
            if (record.size() == 5 && wanted == 5)
                wanted +=
                    (static_cast<unsigned char>(record[3]) << 8) | static_cast<unsigned char>(record[4]);
        }
        return record;
    }

    Peer peer_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::string request_;
    std::string serverName_;
    std::thread thread_;
};

// A connected non-blocking socket to the server, closed when it goes.
struct Socket {
    explicit Socket(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "no connection";
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~Socket() { ::close(fd); }
    int fd = -1;
};

// Calls `step` until it stops asking to wait, waiting on the socket for what it asks each time.
template <class Step>
Io drive(int fd, Step&& step) {
    for (;;) {
        const Io io = step();
        if (io != Io::WantRead && io != Io::WantWrite) return io;
        pollfd p{fd, static_cast<short>(io == Io::WantRead ? POLLIN : POLLOUT), 0};
        if (::poll(&p, 1, 10000) <= 0) {
            ADD_FAILURE() << "the socket never became ready";
            return Io::Failed;
        }
    }
}

// What one session to the server came to: its handshake, and after a good one, the request written
// and everything read until the read stops giving bytes.
struct Exchange {
    Io handshake = Io::Failed;
    std::string handshakeError;
    std::string reply;
    Io end = Io::Failed;
    std::string endError;
};

Exchange exchange(const std::string& host, int port) {
    Exchange result;
    Socket socket(port);
    std::string error;
    auto session = TlsSession::start(socket.fd, host, &error);
    if (!session) {
        ADD_FAILURE() << "no session: " << error;
        return result;
    }
    result.handshake = drive(socket.fd, [&] { return session->handshake(); });
    result.handshakeError = session->error();
    if (result.handshake != Io::Ok) {
        size_t n = 0;
        char byte;
        EXPECT_EQ(session->read(&byte, 1, &n), Io::Failed) << "a failed session stays failed";
        return result;
    }
    std::string request = kRequest;
    while (!request.empty()) {
        size_t n = 0;
        if (drive(socket.fd, [&] { return session->write(request.data(), request.size(), &n); }) != Io::Ok) {
            ADD_FAILURE() << "the request was not written: " << session->error();
            return result;
        }
        request.erase(0, n);
    }
    char buffer[256];
    for (;;) {
        size_t n = 0;
        result.end = drive(socket.fd, [&] { return session->read(buffer, sizeof buffer, &n); });
        if (result.end != Io::Ok) break;
        result.reply.append(buffer, n);
    }
    result.endError = session->error();
    return result;
}

class TlsSessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pki();
        // As the app does: a write to a socket the peer has closed is an error, not the end.
        std::signal(SIGPIPE, SIG_IGN);
    }
};

TEST_F(TlsSessionTest, AGoodSessionCarriesTheRequestAndTheWholeReply) {
    struct Case {
        const char* host;
        const char* serverName;  // sent for a name, never for an address
    };
    // The socket is always to 127.0.0.1: "::1" only has the certificate checked for an IPv6 address.
    for (const Case& c : {Case{"localhost", "localhost"}, Case{"127.0.0.1", ""}, Case{"::1", ""}}) {
        SCOPED_TRACE(c.host);
        TlsServer server(pki().localhost, Peer::Tls);
        const Exchange e = exchange(c.host, server.port());
        EXPECT_EQ(e.handshake, Io::Ok) << e.handshakeError;
        EXPECT_EQ(e.reply, kReply);
        EXPECT_EQ(e.end, Io::Closed) << e.endError;
        EXPECT_EQ(server.request(), kRequest);
        EXPECT_EQ(server.serverName(), c.serverName);
    }
}

TEST_F(TlsSessionTest, APeerThatFailsTheChecksOrIsNoTlsPeerFailsTheHandshake) {
    struct Case {
        const char* what;
        const Identity& identity;
        Peer peer;
        const char* host;
        const char* error;
    };
    const Case cases[] = {
        {"a certificate for another name", pki().other, Peer::Tls, "localhost", "hostname mismatch"},
        {"a certificate for another name, host an address", pki().other, Peer::Tls, "127.0.0.1",
         "IP address mismatch"},
        {"a certificate from no trusted authority", pki().selfSigned, Peer::Tls, "localhost",
         "self-signed certificate"},
        {"plain HTTP bytes", pki().localhost, Peer::PlainHttp, "localhost", "wrong version number"},
        {"a close after the client's hello", pki().localhost, Peer::ClosesAfterHello, "localhost",
         "connection closed"},
        {"a close inside the server's hello", pki().localhost, Peer::ClosesInsideServerHello, "localhost",
         "connection closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsServer server(c.identity, c.peer);
        const Exchange e = exchange(c.host, server.port());
        EXPECT_EQ(e.handshake, Io::Failed);
        EXPECT_EQ(e.handshakeError, c.error);
        EXPECT_EQ(server.request(), "");
    }
}

TEST_F(TlsSessionTest, APeerEndingWithoutCloseNotifyFailsTheReadAfterItsBytes) {
    TlsServer server(pki().localhost, Peer::TlsWithoutCloseNotify);
    const Exchange e = exchange("localhost", server.port());
    EXPECT_EQ(e.handshake, Io::Ok) << e.handshakeError;
    EXPECT_EQ(e.reply, kReply);
    EXPECT_EQ(e.end, Io::Failed);
    EXPECT_EQ(e.endError, "connection closed");
}

TEST_F(TlsSessionTest, BytesBeyondAShortReadAreReadWithoutTheSocket) {
    TlsServer server(pki().localhost, Peer::Tls);
    Socket socket(server.port());
    std::string error;
    auto session = TlsSession::start(socket.fd, "localhost", &error);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(drive(socket.fd, [&] { return session->handshake(); }), Io::Ok) << session->error();
    EXPECT_FALSE(session->hasBuffered());
    size_t n = 0;
    ASSERT_EQ(drive(socket.fd, [&] { return session->write(kRequest, std::strlen(kRequest), &n); }), Io::Ok);
    ASSERT_EQ(n, std::strlen(kRequest));

    char buffer[4];
    ASSERT_EQ(drive(socket.fd, [&] { return session->read(buffer, sizeof buffer, &n); }), Io::Ok);
    std::string reply(buffer, n);
    // The rest of the reply's record is held: each read gives more without waiting on the socket.
    while (session->hasBuffered()) {
        ASSERT_EQ(session->read(buffer, sizeof buffer, &n), Io::Ok);
        reply.append(buffer, n);
    }
    EXPECT_EQ(reply, kReply);
}

TEST_F(TlsSessionTest, SessionsOnSeveralThreadsAtOnceKeepTheirOwnOutcomes) {
    constexpr int kThreads = 6;
    std::vector<std::unique_ptr<TlsServer>> servers;
    for (int i = 0; i < kThreads; ++i)
        servers.push_back(std::make_unique<TlsServer>(i % 2 ? pki().other : pki().localhost, Peer::Tls));
    std::vector<Exchange> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { results[i] = exchange("localhost", servers[i]->port()); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        if (i % 2) {
            EXPECT_EQ(results[i].handshake, Io::Failed);
            EXPECT_EQ(results[i].handshakeError, "hostname mismatch");
        } else {
            EXPECT_EQ(results[i].handshake, Io::Ok) << results[i].handshakeError;
            EXPECT_EQ(results[i].reply, kReply);
            EXPECT_EQ(results[i].end, Io::Closed) << results[i].endError;
        }
    }
}

TEST_F(TlsSessionTest, AHostThatCannotBeCheckedStartsNoSession) {
    for (const std::string& host : {std::string(), std::string("localhost\0other.example", 23)}) {
        TlsServer server(pki().localhost, Peer::Tls);
        Socket socket(server.port());
        std::string error;
        EXPECT_EQ(TlsSession::start(socket.fd, host, &error), nullptr);
        EXPECT_NE(error, "");
    }
}

// The form request and the blocking GET go over a session for an https URL: a peer whose certificate
// is for its name answers; one whose certificate names another host is never sent the request.
TEST_F(TlsSessionTest, AnHttpsRequestIsAnsweredOnlyByAPeerWithACertificateForItsHost) {
    fnd::ManualClockScope clock;
    folia::test::TempHome home;
    struct Case {
        const Identity* identity;
        bool answered;
    };
    for (const Case& c : {Case{&pki().localhost, true}, Case{&pki().other, false}}) {
        TlsServer server(*c.identity, Peer::Tls);
        const std::string url = "https://localhost:" + std::to_string(server.port()) + "/chapter";
        auto request = net::HttpRequest::requestWithURL(url);
        bool ended = false;
        request->setOnFinished([&](net::HttpRequest&) { ended = true; });
        request->setOnFailed([&](net::HttpRequest&) { ended = true; });
        request->startAsynchronous();
        ASSERT_TRUE(folia::test::spinUntil([&] { return ended; }));
        EXPECT_EQ(request->isFinished() && request->errorKind() == net::ErrorKind::None, c.answered);
        EXPECT_EQ(request->responseData(), c.answered ? "chapter text" : "");
        if (!c.answered) {
            EXPECT_EQ(request->errorKind(), net::ErrorKind::ConnectionFailure);
        }
        EXPECT_EQ(server.request().starts_with("GET /chapter HTTP/1.1\r\nHost: localhost:"), c.answered);

        const net::BlockingResponse blocking = net::blockingGet(url, 10);
        EXPECT_EQ(blocking.ok, c.answered);
        EXPECT_EQ(blocking.body, c.answered ? "chapter text" : "");
    }
}

}  // namespace
