// https requests against a TLS server on loopback that presents certificates made here: a test
// authority the process trusts (through SSL_CERT_FILE), a certificate from it for "localhost",
// 127.0.0.1 and ::1, one from it for another name, and a self-signed one. The server links the TLS
// library directly.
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
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
#include "tests/support/Loopback.h"
#include "tests/support/LoopbackProxy.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

using net::ErrorKind;
using net::HttpRequest;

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

// The certificates, made once per process: the client reads its trust store once, so every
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

// Every opening of the authority's file by the process, from before its first https request on.
class BundleOpenings {
public:
    BundleOpenings() : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (watch_ < 0 || ::inotify_add_watch(watch_, (pki().folder / "authority.pem").c_str(), IN_OPEN) < 0)
            std::abort();
    }
    ~BundleOpenings() { ::close(watch_); }
    // The openings so far. Events that follow one another unread are merged into one, so a test reads
    // them after each step that may open the file.
    int count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                ++count_;
        return count_;
    }

private:
    int watch_;
    int count_ = 0;
};

BundleOpenings& bundleOpenings() {
    static BundleOpenings made;
    return made;
}

// The trust is set, and watched, before any test of the program runs: the first https request of the
// process, in whichever test it comes, reads it.
class TrustTheTestAuthority : public testing::Environment {
public:
    void SetUp() override { bundleOpenings(); }
};
[[maybe_unused]] testing::Environment* const kTrust =
    testing::AddGlobalTestEnvironment(new TrustTheTestAuthority);

constexpr const char* kReply = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nchapter text";

// How the server meets each connection.
enum class Peer {
    Tls,                      // handshake, read the request, write the reply, close_notify
    TlsWithoutCloseNotify,    // the same, but the socket just closes after the reply
    TlsClosesAfterHead,       // handshake, read the request's head, close without reading on
    TlsUpTo11,                // speaks TLS 1.0 and 1.1 only
    PlainHttp,                // answers the client's hello with plain HTTP bytes
    ClosesAfterHello,         // reads the client's hello and closes
    ClosesInsideServerHello,  // reads the client's hello, sends part of a handshake record, closes
};

// A loopback server on a thread of its own, one connection at a time, blocking.
class TlsServer {
public:
    TlsServer(const Identity& identity, Peer peer, bool ipv6 = false) : peer_(peer) {
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, identity.cert.get());
        SSL_CTX_use_PrivateKey(context_, identity.key.get());
        if (peer == Peer::TlsUpTo11) {
            SSL_CTX_set_security_level(context_, 0);
            SSL_CTX_set_min_proto_version(context_, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(context_, TLS1_1_VERSION);
        }
        listener_ = folia::test::listenOnLoopback(&port_, ipv6);
        if (listener_ < 0) return;
        thread_ = std::thread([this] { serve(); });
    }
    ~TlsServer() {
        stopping_ = true;
        release();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        SSL_CTX_free(context_);
    }

    int port() const { return port_; }
    int connections() const { return connections_; }
    // From now on a request that has been read waits for release() before it is answered.
    void holdReplies() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        releasedOrStopping_.notify_all();
    }
    // Requests read whole, answered or held.
    int requestsRead() const { return requestsRead_; }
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
            ++connections_;
            // A client that stops answering cannot hold the thread for long.
            timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            if (peer_ == Peer::PlainHttp || peer_ == Peer::ClosesAfterHello ||
                peer_ == Peer::ClosesInsideServerHello)
                answerRaw(fd);
            else
                answerTls(fd);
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
            ++requestsRead_;
            {
                std::unique_lock lock(mutex_);
                releasedOrStopping_.wait(lock, [this] { return !held_ || stopping_; });
            }
            if (peer_ != Peer::TlsClosesAfterHead) {
                SSL_write_ex(ssl, kReply, std::strlen(kReply), &n);
                if (peer_ == Peer::Tls) SSL_shutdown(ssl);
            }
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
    std::atomic<int> connections_{0};
    std::atomic<int> requestsRead_{0};
    bool held_ = false;
    std::condition_variable releasedOrStopping_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::string request_;
    std::string serverName_;
    std::thread thread_;
};

struct Outcome {
    bool ended = false;
    bool answered = false;
    ErrorKind kind = ErrorKind::None;
    std::string body;
};

Outcome fetch(const std::shared_ptr<HttpRequest>& request) {
    Outcome out;
    request->setOnFinished([&](HttpRequest& r) {
        out.ended = out.answered = true;
        out.body = r.responseData();
    });
    request->setOnFailed([&](HttpRequest& r) {
        out.ended = true;
        out.kind = r.errorKind();
    });
    request->startAsynchronous();
    EXPECT_TRUE(folia::test::spinUntil([&] { return out.ended; }, 10)) << request->url();
    request->clearCallbacks();
    return out;
}

Outcome fetch(const std::string& url) {
    return fetch(HttpRequest::requestWithURL(url));
}

class HttpsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pki();
        // As the app does: a write to a socket the peer has closed is an error, not the end.
        std::signal(SIGPIPE, SIG_IGN);
    }
    fnd::ManualClockScope clock_;
    folia::test::TempHome home_;
};

// The form request and the blocking GET go over TLS for an https URL: a peer whose certificate is
// for the URL's host (a name, an IPv4 or an IPv6 address) answers; one that fails a check, or does
// not speak TLS 1.2 or later, is never sent the request and fails as a broken connection.
TEST_F(HttpsTest, AnHttpsRequestIsAnsweredOnlyByAPeerThatPassesTheChecks) {
    struct Case {
        const char* what;
        const Identity& identity;
        Peer peer;
        const char* host;
        bool ipv6;
        bool answered;
        const char* serverName;  // sent for a name, never for an address
    };
    const Case cases[] = {
        {"a certificate for the name", pki().localhost, Peer::Tls, "localhost", false, true, "localhost"},
        {"a certificate for the address", pki().localhost, Peer::Tls, "127.0.0.1", false, true, ""},
        {"a certificate for the IPv6 address", pki().localhost, Peer::Tls, "[::1]", true, true, ""},
        {"no close_notify after a reply of known length", pki().localhost, Peer::TlsWithoutCloseNotify,
         "localhost", false, true, "localhost"},
        {"a certificate for another name", pki().other, Peer::Tls, "localhost", false, false, nullptr},
        {"a certificate for another name, host an address", pki().other, Peer::Tls, "127.0.0.1", false, false,
         nullptr},
        {"a certificate from no trusted authority", pki().selfSigned, Peer::Tls, "localhost", false, false,
         nullptr},
        {"a peer of TLS 1.1 at most", pki().localhost, Peer::TlsUpTo11, "localhost", false, false, nullptr},
        {"plain HTTP bytes", pki().localhost, Peer::PlainHttp, "localhost", false, false, nullptr},
        {"a close after the client's hello", pki().localhost, Peer::ClosesAfterHello, "localhost", false,
         false, nullptr},
        {"a close inside the server's hello", pki().localhost, Peer::ClosesInsideServerHello, "localhost",
         false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsServer server(c.identity, c.peer, c.ipv6);
        const std::string url =
            std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/chapter";
        const Outcome out = fetch(url);
        EXPECT_EQ(out.answered, c.answered);
        EXPECT_EQ(out.body, c.answered ? "chapter text" : "");
        if (!c.answered) {
            EXPECT_EQ(out.kind, ErrorKind::ConnectionFailure);
        }
        EXPECT_EQ(server.request().starts_with("GET /chapter HTTP/1.1\r\nHost: "), c.answered);
        if (c.serverName) {
            EXPECT_EQ(server.serverName(), c.serverName);
        }

        const net::BlockingResponse blocking = net::blockingGet(url, 10);
        EXPECT_EQ(blocking.ok, c.answered);
        EXPECT_EQ(blocking.body, c.answered ? "chapter text" : "");
        if (!c.answered) {
            EXPECT_EQ(blocking.error, ErrorKind::ConnectionFailure);
        }
    }
}

TEST_F(HttpsTest, BlockingGetsOnSeveralThreadsAtOnceKeepTheirOwnOutcomes) {
    constexpr int kThreads = 6;
    std::vector<std::unique_ptr<TlsServer>> servers;
    for (int i = 0; i < kThreads; ++i)
        servers.push_back(std::make_unique<TlsServer>(i % 2 ? pki().other : pki().localhost, Peer::Tls));
    std::vector<net::BlockingResponse> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            results[i] =
                net::blockingGet("https://localhost:" + std::to_string(servers[i]->port()) + "/c", 10);
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].ok, i % 2 == 0);
        EXPECT_EQ(results[i].body, i % 2 ? "" : "chapter text");
        if (i % 2) {
            EXPECT_EQ(results[i].error, ErrorKind::ConnectionFailure);
        }
    }
}

// Reading the trust store and making it ready takes tens of milliseconds: it is done once in the
// process, not for each new connection nor for each thread. Every request here opens a connection of its
// own, to a server of its own: run-loop requests, blocking GETs one after another, and blocking GETs on
// threads of their own that overlap, each held by its server until the last has begun, with run-loop
// requests among them. The openings are read after each step, so none merge unseen.
TEST_F(HttpsTest, TheTrustStoreIsReadOnceForManyConnections) {
    auto localUrl = [](const TlsServer& server) {
        return "https://localhost:" + std::to_string(server.port()) + "/c";
    };
    for (int i = 0; i < 4; ++i) {
        TlsServer server(pki().localhost, Peer::Tls);
        EXPECT_EQ(fetch(localUrl(server)).body, "chapter text");
        EXPECT_EQ(server.connections(), 1);
        bundleOpenings().count();
    }
    for (int i = 0; i < 4; ++i) {
        TlsServer server(pki().localhost, Peer::Tls);
        EXPECT_EQ(net::blockingGet(localUrl(server), 10).body, "chapter text");
        bundleOpenings().count();
    }
    constexpr int kOverlapping = 4;
    std::vector<std::unique_ptr<TlsServer>> holding;
    std::vector<net::BlockingResponse> results(kOverlapping);
    std::vector<std::thread> threads;
    for (int i = 0; i < kOverlapping; ++i) {
        SCOPED_TRACE(i);
        holding.push_back(std::make_unique<TlsServer>(pki().localhost, Peer::Tls));
        holding.back()->holdReplies();
        threads.emplace_back([&, i] { results[i] = net::blockingGet(localUrl(*holding[i]), 10); });
        EXPECT_TRUE(folia::test::spinUntil([&] { return holding[i]->requestsRead() == 1; }, 10));
        bundleOpenings().count();
        TlsServer server(pki().localhost, Peer::Tls);
        EXPECT_EQ(fetch(localUrl(server)).body, "chapter text");
        bundleOpenings().count();
    }
    for (auto& server : holding) server->release();
    for (auto& t : threads) t.join();
    for (int i = 0; i < kOverlapping; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].body, "chapter text");
        EXPECT_EQ(holding[i]->connections(), 1);
    }
    EXPECT_EQ(bundleOpenings().count(), 1) << "openings of the trust store by the process";
}

// A trust store that cannot be read when the process first needs it (no such file, a folder, a file
// of no certificates) leaves nothing trusted: every https request fails as a broken connection, on the
// run loop and off it, and none is made without the check. Each case runs in a process of its own,
// whose first https request meets the broken bundle.
TEST_F(HttpsTest, ATrustStoreThatCannotBeReadTrustsNoPeer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto garbage = pki().folder / "garbage.pem";
    if (std::FILE* out = std::fopen(garbage.c_str(), "w")) {
        std::fputs("no certificate here\n", out);
        std::fclose(out);
    }
    const std::string cases[] = {(pki().folder / "missing.pem").string(), pki().folder.string(),
                                 garbage.string()};
    for (const std::string& bundle : cases) {
        SCOPED_TRACE(bundle);
        EXPECT_EXIT(
            {
                setenv("SSL_CERT_FILE", bundle.c_str(), 1);
                TlsServer server(pki().localhost, Peer::Tls);
                const std::string url = "https://localhost:" + std::to_string(server.port()) + "/c";
                const Outcome onTheLoop = fetch(url);
                const net::BlockingResponse offTheLoop = net::blockingGet(url, 10);
                const bool refused = onTheLoop.ended && !onTheLoop.answered &&
                                     onTheLoop.kind == ErrorKind::ConnectionFailure && !offTheLoop.ok &&
                                     offTheLoop.error == ErrorKind::ConnectionFailure &&
                                     server.requestsRead() == 0;
                std::exit(refused ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// A peer that closes inside the request over TLS raises no signal, even where SIGPIPE is not ignored.
TEST_F(HttpsTest, APeerClosingWhileTheFormIsSentRaisesNoSignal) {
    std::signal(SIGPIPE, SIG_DFL);
    TlsServer server(pki().localhost, Peer::TlsClosesAfterHead);
    auto form = HttpRequest::requestWithURL("https://localhost:" + std::to_string(server.port()) + "/upload");
    form->addPostValue("text", std::string(8 << 20, 'x'));
    const Outcome out = fetch(form);
    std::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(out.answered);
    EXPECT_EQ(out.kind, ErrorKind::ConnectionFailure);
}

// https through the proxy https_proxy names: a tunnel to the host, and the certificate checked for
// the host, not for the proxy.
TEST_F(HttpsTest, AnHttpsRequestGoesThroughTheProxyInATunnel) {
    TlsServer server(pki().localhost, Peer::Tls);
    folia::test::LoopbackProxy proxy(server.port());
    setenv("https_proxy", proxy.url().c_str(), 1);
    const Outcome out = fetch("https://localhost:" + std::to_string(server.port() + 0) + "/chapter");
    unsetenv("https_proxy");
    EXPECT_EQ(out.body, "chapter text");
    EXPECT_EQ(proxy.targets(),
              std::vector<std::string>{"CONNECT localhost:" + std::to_string(server.port())});
}

}  // namespace
