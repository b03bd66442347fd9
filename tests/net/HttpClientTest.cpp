// The HTTP client's own work beneath the form request: URLs taken apart and redirects resolved, kept
// connections, replies that are compressed, broken or cut short, and https through the TLS library.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>

#include "foundation/Clock.h"
#include "net/HttpRequest.h"
#include "net/Url.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RawReplyServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

using folia::test::FixtureServer;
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

TEST(UrlTest, ARedirectIsResolvedAgainstTheUrlItCameFrom) {
    const Url base = *Url::parse("http://h:81/dir/page?q=1");
    struct Case {
        const char* location;
        const char* resolved;  // nullptr: not followed
    };
    const Case cases[] = {
        {"https://other/x", "https://other/x"},
        {"//other:82/y", "http://other:82/y"},
        {"/root?z", "http://h:81/root?z"},
        {"next", "http://h:81/dir/next"},
        {"../up", "http://h:81/up"},
        {"?only", "http://h:81/dir/page?only"},
        {"  /spaced  ", "http://h:81/spaced"},
        {"ftp://h/x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Url> url = Url::resolve(base, c.location);
        if (!c.resolved) {
            EXPECT_FALSE(url) << c.location;
            continue;
        }
        ASSERT_TRUE(url) << c.location;
        const Url expected = *Url::parse(c.resolved);
        EXPECT_EQ(url->origin(), expected.origin()) << c.location;
        EXPECT_EQ(url->target, expected.target) << c.location;
    }
}

struct Outcome {
    bool finished = false;
    bool failed = false;
    int status = 0;
    std::string body;
    ErrorKind kind = ErrorKind::None;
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
        {"to the close", "HTTP/1.0 200 OK\r\n\r\nall of it", std::string("all of it")},
        {"unknown coding", reply("Content-Encoding: br\r\n", "xyz"), std::nullopt, ErrorKind::Other},
        {"corrupt gzip", reply("Content-Encoding: gzip\r\n", "\x1f\x8b\x08garbage"), std::nullopt,
         ErrorKind::Other},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", std::nullopt, ErrorKind::ConnectionFailure},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", std::nullopt,
         ErrorKind::ConnectionFailure},
        {"nothing", "", std::nullopt, ErrorKind::ConnectionFailure},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", std::nullopt,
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
            EXPECT_EQ(out.kind, c.kind) << c.name;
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

}  // namespace
