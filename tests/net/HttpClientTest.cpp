// The HTTP client's own work beneath the form request: URLs taken apart, redirects in each form,
// kept connections, replies that are compressed, broken, hostile or cut short, IPv6 hosts, a peer
// that closes while the request is still being sent, and the proxy the environment names.
#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/Clock.h"
#include "net/HttpRequest.h"
#include "net/Url.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LoopbackProxy.h"
#include "tests/support/RawReplyServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

using folia::test::FixtureServer;
using folia::test::LoopbackProxy;
using folia::test::RawReplyServer;
using folia::test::spinUntil;
using net::ErrorKind;
using net::HttpRequest;
using net::Url;

namespace {

TEST(UrlTest, AUrlIsTakenApartOrRefused) {
    struct Case {
        const char* text;
        const char* origin;  // nullptr: refused
        const char* target;
        const char* authority;
    };
    const Case cases[] = {
        {"http://Example.COM/a/b?c=d#frag", "http://example.com:80", "/a/b?c=d", "example.com"},
        {"HTTPS://h.example", "https://h.example:443", "/", "h.example"},
        {"http://127.0.0.1:8080?x=1", "http://127.0.0.1:8080", "/?x=1", "127.0.0.1:8080"},
        {"http://[::1]:9/p", "http://[::1]:9", "/p", "[::1]:9"},
        {"https://h:443/a/./b/../c/", "https://h:443", "/a/c/", "h"},
        {"http://h/../../x?y=/../z", "http://h:80", "/x?y=/../z", "h"},
        {"http://h/%E4%B8%AD", "http://h:80", "/%E4%B8%AD", "h"},
        {"", nullptr, nullptr, nullptr},
        {"ftp://h/x", nullptr, nullptr, nullptr},
        {"file:///etc/passwd", nullptr, nullptr, nullptr},
        {"http:///nohost", nullptr, nullptr, nullptr},
        {"http://user:secret@h/", nullptr, nullptr, nullptr},
        {"http://h:0/", nullptr, nullptr, nullptr},
        {"http://h:65536/", nullptr, nullptr, nullptr},
        {"http://h:80x/", nullptr, nullptr, nullptr},
        {"http://[::g]/", nullptr, nullptr, nullptr},
        {"http://h/a b", nullptr, nullptr, nullptr},
        {"http://h/\r\nX-Injected: 1", nullptr, nullptr, nullptr},
        {"http://h/中文", nullptr, nullptr, nullptr},
        {"http://h\x01/", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Url> url = Url::parse(c.text);
        if (!c.origin) {
            EXPECT_FALSE(url) << c.text;
            continue;
        }
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->origin(), c.origin) << c.text;
        EXPECT_EQ(url->target, c.target) << c.text;
        EXPECT_EQ(url->authority(), c.authority) << c.text;
    }
}

struct Outcome {
    bool finished = false;
    bool failed = false;
    int status = 0;
    std::string body;
    ErrorKind kind = ErrorKind::None;
    std::string text;
};

Outcome fetch(const std::shared_ptr<HttpRequest>& request) {
    Outcome out;
    request->setOnFinished([&](HttpRequest& r) {
        out.finished = true;
        out.status = r.responseStatusCode();
        out.body = r.responseData();
    });
    request->setOnFailed([&](HttpRequest& r) {
        out.failed = true;
        out.kind = r.errorKind();
        out.text = r.errorText();
    });
    request->startAsynchronous();
    EXPECT_TRUE(spinUntil([&] { return out.finished || out.failed; })) << request->url();
    request->clearCallbacks();
    return out;
}

Outcome fetch(const std::string& url) {
    return fetch(HttpRequest::requestWithURL(url));
}

std::string compressed(const std::string& text, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string chunked(const std::string& body, size_t chunkSize) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string part = body.substr(at, chunkSize);
        std::string size;
        for (size_t n = part.size(); n; n /= 16) size.insert(size.begin(), hex[n % 16]);
        out += size + "\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::string reply(const std::string& headers, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

class HttpClientTest : public ::testing::Test {
protected:
    fnd::ManualClockScope clock_;
    folia::test::TempHome home_;
};

// What arrives is handed on as the server meant it, or the request fails with the kind the app
// tells apart; nothing the peer sends is taken as a whole reply when it is not one.
TEST_F(HttpClientTest, RepliesAreDecodedOrFailWithTheirKind) {
    const std::string text = "<list>" + std::string(5000, 'x') + "中文</list>";
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 201; ++i) manyLines += "X-Line: " + std::to_string(i) + "\r\n";
    std::string flood;
    for (int i = 0; i < 20000; ++i) flood += "HTTP/1.1 100 Continue\r\n\r\n";
    struct Case {
        const char* name;
        std::string raw;
        std::optional<std::string> body;  // nullopt: fails
        ErrorKind kind = ErrorKind::None;
    };
    const Case cases[] = {
        {"gzip", reply("Content-Encoding: gzip\r\n", compressed(text, 15 + 16)), text},
        {"zlib deflate", reply("Content-Encoding: deflate\r\n", compressed(text, 15)), text},
        {"raw deflate", reply("Content-Encoding: deflate\r\n", compressed(text, -15)), text},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n",
         std::string("abcde")},
        {"gzip as a transfer coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" +
             chunked(compressed(text, 15 + 16), 700),
         text},
        {"to the close", "HTTP/1.0 200 OK\r\n\r\nall of it", std::string("all of it")},
        {"interim heads skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + reply("", "final"),
         std::string("final")},
        {"equal lengths are one", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\nContent-Length: 3\r\n\r\nabc",
         std::string("abc")},
        {"unknown coding", reply("Content-Encoding: br\r\n", "xyz"), std::nullopt, ErrorKind::Other},
        {"corrupt gzip", reply("Content-Encoding: gzip\r\n", "\x1f\x8b\x08garbage"), std::nullopt,
         ErrorKind::Other},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", std::nullopt, ErrorKind::ConnectionFailure},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"nothing", "", std::nullopt, ErrorKind::ConnectionFailure},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"two listed lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"overflowing length", "HTTP/1.1 200 OK\r\nContent-Length: 184467440737095516170\r\n\r\nx",
         std::nullopt, ErrorKind::ConnectionFailure},
        {"overflowing chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000005\r\nhello\r\n0\r\n\r\n",
         std::nullopt, ErrorKind::ConnectionFailure},
        {"chunked cut before its last chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"cut inside the head", "HTTP/1.1 200 OK\r\nContent-", std::nullopt, ErrorKind::ConnectionFailure},
        {"HTTP/0.9 body", "<html>hello</html>", std::nullopt, ErrorKind::ConnectionFailure},
        {"a head without end", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 * 1024, 'x'), std::nullopt,
         ErrorKind::ConnectionFailure},
        {"more than 200 header lines", manyLines + "Content-Length: 0\r\n\r\n", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"a flood of interim heads", flood + reply("", "never reached"), std::nullopt,
         ErrorKind::ConnectionFailure},
    };
    for (const Case& c : cases) {
        RawReplyServer server(c.raw);
        const Outcome out = fetch(server.url("/x"));
        if (c.body) {
            EXPECT_TRUE(out.finished) << c.name;
            EXPECT_EQ(out.body, *c.body) << c.name;
        } else {
            EXPECT_TRUE(out.failed) << c.name;
            EXPECT_EQ(out.kind, c.kind) << c.name << ": " << out.text;
        }
    }
}

// A connection kept from the last reply that the server let go meanwhile: the request goes again on a
// new one and is answered.
TEST_F(HttpClientTest, AKeptConnectionTheServerLetGoIsReplacedAndTheRequestAnswered) {
    RawReplyServer server(reply("", "kept"), /*keepOpen=*/true);
    EXPECT_EQ(fetch(server.url("/1")).body, "kept");
    const Outcome second = fetch(server.url("/2"));
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.body, "kept");
    // The second request went out on the kept connection first, then on a new one.
    EXPECT_EQ(server.requests(), 3);
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(HttpClientTest, RedirectsTurnAFormIntoAGetAndEndAfterFive) {
    FixtureServer server;
    server.setReply("/form", {.status = 303, .headers = {{"Location", "landed?from=form"}}});
    server.setReply("/landed", {.body = "here"});
    server.setReply("/loop", {.status = 302, .headers = {{"Location", "/loop"}}});

    auto form = HttpRequest::requestWithURL(server.url("/form"));
    form->addPostValue("name", "value");
    const Outcome landed = fetch(form);
    EXPECT_EQ(landed.body, "here");
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_EQ(server.lastRequest().query, "from=form");
    EXPECT_EQ(server.lastRequest().body, "");

    const size_t before = server.requestCount();
    const Outcome loop = fetch(server.url("/loop"));
    EXPECT_TRUE(loop.failed);
    EXPECT_EQ(loop.kind, ErrorKind::Other);
    EXPECT_EQ(server.requestCount() - before, 6u);
}

// A host name is looked up off the loop; an https URL goes through a TLS handshake, which a peer that
// does not speak TLS fails.
TEST_F(HttpClientTest, ANamedHostIsLookedUpAndHttpsNeedsATlsPeer) {
    FixtureServer server;
    server.setReply("/named", {.body = "by name"});
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(fetch("http://localhost:" + port + "/named").body, "by name");

    const Outcome plainPeer = fetch("https://127.0.0.1:" + port + "/named");
    EXPECT_TRUE(plainPeer.failed);
    EXPECT_EQ(plainPeer.kind, ErrorKind::ConnectionFailure);
}

// A Location in each form a server writes it is followed from the URL it came from; one that leads to
// another scheme is not.
TEST_F(HttpClientTest, ARedirectIsFollowedFromTheUrlItCameFrom) {
    FixtureServer server;
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        std::string location;
        const char* landed;  // path and query reached; nullptr: not followed, the request fails
    };
    const Case cases[] = {
        {"http://" + authority + "/absolute", "/absolute"},
        {"//" + authority + "/scheme-relative", "/scheme-relative"},
        {"/root?z=1", "/root?z=1"},
        {"next", "/dir/next"},
        {"../up", "/up"},
        {"?only=1", "/dir/page?only=1"},
        {"ftp://127.0.0.1/x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case& c : cases) {
        server.clearReplies();
        server.clearRequests();
        server.setReply("/dir/page?q=1", {.status = 302, .headers = {{"Location", c.location}}});
        for (const char* path : {"/absolute", "/scheme-relative", "/root", "/dir/next", "/up", "/dir/page"})
            server.setReply(path, {.body = "landed"});
        const Outcome out = fetch(server.url("/dir/page?q=1"));
        if (!c.landed) {
            EXPECT_TRUE(out.failed) << c.location;
            EXPECT_NE(out.kind, ErrorKind::None) << c.location;
            EXPECT_EQ(server.requestCount(), 1u) << c.location;
            continue;
        }
        EXPECT_EQ(out.body, "landed") << c.location;
        const auto last = server.lastRequest();
        EXPECT_EQ(last.path + (last.query.empty() ? "" : "?" + last.query), c.landed) << c.location;
    }
}

// A host given as an IPv6 address, in brackets, is reached over IPv6.
TEST_F(HttpClientTest, AnIpv6HostIsReached) {
    RawReplyServer server(reply("", "over six"), /*keepOpen=*/false, /*ipv6=*/true);
    const Outcome out = fetch(server.url("/x"));
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.body, "over six");
    EXPECT_EQ(server.requests(), 1);
}

// A peer that closes while a large form is still being sent ends the request as a failure or with
// the reply it gave; the write to the closed socket raises no signal, even where SIGPIPE is not
// ignored.
TEST_F(HttpClientTest, APeerClosingWhileTheFormIsSentRaisesNoSignal) {
    auto* const previous = std::signal(SIGPIPE, SIG_DFL);
    RawReplyServer server("");
    auto form = HttpRequest::requestWithURL(server.url("/upload"));
    form->addPostValue("text", std::string(8 << 20, 'x'));
    const Outcome out = fetch(form);
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.kind, ErrorKind::ConnectionFailure);
}

// The environment's proxy settings, as libcurl reads them. A test sets them for itself only.
class ProxyEnvironment {
public:
    ProxyEnvironment(const char* httpProxy, const char* noProxy) {
        if (httpProxy) setenv("http_proxy", httpProxy, 1);
        if (noProxy) setenv("no_proxy", noProxy, 1);
    }
    ~ProxyEnvironment() {
        unsetenv("http_proxy");
        unsetenv("no_proxy");
    }
};

// A host name that resolves nowhere is reached through the proxy http_proxy names, which is sent the
// whole URL; without the proxy the same request fails.
TEST_F(HttpClientTest, AProxyFromTheEnvironmentCarriesTheRequest) {
    FixtureServer server;
    server.setReply("/via", {.body = "through the proxy"});
    LoopbackProxy proxy(server.port());
    const std::string url = "http://folia-sample.invalid:" + std::to_string(server.port()) + "/via?a=1";
    {
        ProxyEnvironment environment(proxy.url().c_str(), nullptr);
        const Outcome out = fetch(url);
        EXPECT_TRUE(out.finished);
        EXPECT_EQ(out.body, "through the proxy");
        EXPECT_EQ(proxy.targets(),
                  std::vector<std::string>{"folia-sample.invalid:" + std::to_string(server.port())});
        EXPECT_EQ(server.lastRequest().query, "a=1");
    }
    const Outcome direct = fetch(url);
    EXPECT_TRUE(direct.failed);
    EXPECT_EQ(direct.kind, ErrorKind::ConnectionFailure);
    EXPECT_EQ(proxy.targets().size(), 1u);
}

// A host no_proxy names is reached directly, even with a proxy named that cannot be reached; a host it
// does not name goes to that proxy and fails.
TEST_F(HttpClientTest, NoProxyHostsAreReachedDirectly) {
    FixtureServer server;
    server.setReply("/direct", {.body = "directly"});
    int closedPort;
    {
        FixtureServer gone;
        closedPort = gone.port();
    }
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(closedPort);
    struct Case {
        const char* noProxy;
        bool direct;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"localhost,127.0.0.1", true}, Case{"*", true},
                          Case{"other.example", false}}) {
        ProxyEnvironment environment(deadProxy.c_str(), c.noProxy);
        const Outcome out = fetch(server.url("/direct"));
        EXPECT_EQ(out.finished, c.direct) << c.noProxy;
        EXPECT_EQ(out.body, c.direct ? "directly" : "") << c.noProxy;
        if (!c.direct) {
            EXPECT_EQ(out.kind, ErrorKind::ConnectionFailure) << c.noProxy;
        }
    }
}

}  // namespace
