/*
 * Checks an incremental HTTP/1 response parser: how it finds the end of a message, undoes content
 * codings, reports errors and obeys a sink that stops. Most of the checking is table-driven: a
 * Case holds a raw response and the expected result, and expectCases() runs it through parse()
 * whole, byte by byte and in random pieces, since the result may not depend on how the bytes
 * arrive. The helpers at the top build compressed, chunked and length-framed bodies for the
 * tables. The last tests drive a parser by hand to look at its state between calls to feed().
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "net/ResponseParser.h"

using net::ResponseParser;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The most a decoding parser may hand to the sink in one call. It also bounds how far a body can
// run past the point where a sink says stop.
constexpr std::size_t kPiece = 64 * 1024;

// Compresses with zlib: windowBits 31 writes gzip, 15 a zlib stream, -15 raw deflate.
std::string compress(std::string_view data, int windowBits) {
    // Zeroing the struct leaves the allocator hooks null, which makes zlib use its own defaults.
    z_stream zs{};
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound() gives the most that one Z_FINISH call can write, so the single deflate()
    // below reaches the end of the stream without a loop. The string is then cut down to
    // total_out.
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    // zlib's next_in is not a const pointer by default, though deflate() only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}
std::string gzip(std::string_view data) {
    return compress(data, 31);
}

// The body in chunks of at most `size` bytes, with its last chunk and no trailers.
std::string chunkedBody(std::string_view body, std::size_t size) {
    std::string out;
    char line[32];
    for (std::size_t at = 0; at < body.size(); at += size) {
        const std::string_view part = body.substr(at, size);
        std::snprintf(line, sizeof line, "%zx\r\n", part.size());
        out += line;
        out += part;
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

// `head` must end with the line end of its last header line, because the length line is added
// straight after it, followed by the blank line that closes the head. The length counts the body
// as sent, so for a compressed body it is the compressed size.
std::string withLength(std::string_view head, std::string_view body) {
    return std::string(head) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

// Plain text that compresses well and is long enough to come out of zlib in several pieces.
std::string longText() {
    std::string text;
    // Over 300 KiB of text at no more than 64 KiB a piece means at least five calls to the sink.
    // The line number keeps the lines from being identical.
    for (int i = 0; text.size() < 300 * 1024; ++i) text += "line " + std::to_string(i) + " of the chapter\n";
    return text;
}

// The defaults describe a successful 200 reply with no body on a reusable connection, so a case
// names only what differs. Designated initializers must follow the order of the fields, so a new
// field has to go where the tables can still name it in order. When `ok` is false, only the
// failure itself and `decodingFailed` are compared.
struct Case {
    const char* name;
    std::string response;
    bool decode = true;
    bool noBody = false;
    // The peer closes the connection after the response's bytes.
    bool close = false;
    bool ok = true;
    int status = 200;
    std::string body = {};
    bool keepAlive = true;
    // The declared Content-Length, not the size of `body`: a 204 may declare 5 and carry nothing,
    // and a gzip body declares its compressed size. It is -1 when there is no length or when
    // chunked framing overrides it.
    long long length = -1;
    bool chunked = false;
    // Separates a fault in the content coding from a fault in the framing; both make `ok` false.
    bool decodingFailed = false;
    // Checked when not empty.
    Headers headers = {};
};

// Whole feeds the response in one call, Bytes feeds one byte per call, and Random feeds 1 to 40
// bytes per call.
enum class Split { Whole, Bytes, Random };

struct Outcome {
    bool ok = true;
    std::string body;
    std::size_t largestPiece = 0;
};

// Feeds the response until it runs out or feed() returns false, then reports the close if the case
// asks for one. The sink accepts everything, so a false result here comes from the parser. An
// empty response skips the loop and goes straight to finishAtClose(), which is how "closed before
// any byte" is tested.
Outcome parse(ResponseParser& parser, const Case& c, Split split, unsigned seed) {
    Outcome out;
    const auto sink = [&](std::string_view piece) {
        out.body += piece;
        out.largestPiece = std::max(out.largestPiece, piece.size());
        return true;
    };
    std::mt19937 random(seed);
    std::string_view rest = c.response;
    while (out.ok && !rest.empty()) {
        std::size_t n = rest.size();
        if (split == Split::Bytes) n = 1;
        if (split == Split::Random) n = std::uniform_int_distribution<std::size_t>(1, 40)(random);
        // A random size can be larger than what is left, so the last piece is trimmed for
        // remove_prefix(), which must not go past the end.
        n = std::min(n, rest.size());
        out.ok = parser.feed(rest.substr(0, n), sink);
        rest.remove_prefix(n);
    }
    // The close is reported only after every feed() succeeded, so it cannot hide an earlier
    // failure.
    if (out.ok && c.close) out.ok = parser.finishAtClose(sink);
    return out;
}

void expectCases(const std::vector<Case>& cases) {
    // Goes up by one for each split, so a run repeats the same pieces. Random comes third, so the
    // first case gets seed 4 and the second seed 7; inserting a case shifts the seeds of those
    // after it.
    unsigned seed = 1;
    for (const Case& c : cases) {
        for (const Split split : {Split::Whole, Split::Bytes, Split::Random}) {
            SCOPED_TRACE(std::string(c.name) + (split == Split::Whole   ? " (whole)"
                                                : split == Split::Bytes ? " (byte by byte)"
                                                                        : " (random splits)"));
            // A new parser for each split, since one parser reads a single final response and
            // keeps its state afterwards.
            ResponseParser parser(c.decode, c.noBody);
            const Outcome out = parse(parser, c, split, ++seed);
            // A mismatch leaves this function, so later cases do not run; the trace names the case
            // and the split.
            ASSERT_EQ(out.ok, c.ok) << parser.error();
            EXPECT_EQ(parser.decodingFailed(), c.decodingFailed);
            if (!c.ok) {
                // A failure found by the parser must carry a message. An empty one is how a stop
                // requested by the sink is recognised, as the later tests check.
                EXPECT_FALSE(parser.error().empty());
                EXPECT_FALSE(parser.done());
                continue;
            }
            EXPECT_TRUE(parser.error().empty());
            EXPECT_TRUE(parser.headDone());
            EXPECT_TRUE(parser.done());
            EXPECT_EQ(parser.status(), c.status);
            EXPECT_EQ(out.body.size(), c.body.size());
            // Comparing to a bool keeps a mismatch from printing both bodies, which can be over
            // 300 KiB each; the size check before it gives a first hint.
            EXPECT_TRUE(out.body == c.body);
            EXPECT_EQ(parser.keepAlive(), c.keepAlive);
            EXPECT_EQ(parser.contentLength(), c.length);
            EXPECT_EQ(parser.chunked(), c.chunked);
            if (!c.headers.empty()) {
                EXPECT_EQ(parser.headers(), c.headers);
            }
            // The piece limit is checked only when decoding is on; a body handed on as sent has no
            // such check.
            if (c.decode) {
                EXPECT_LE(out.largestPiece, kPiece);
            }
        }
    }
}

const std::string k62 = "4611686018427387904";  // 2^62

TEST(ResponseParserTest, FramesResponsesInAnySplit) {
    // 70 KiB is past the 64 KiB limit on a head or on trailers. The cases that use it never end
    // the line, so the parser has to fail on size alone, without waiting for a blank line.
    const std::string big(70 * 1024, 'x');
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    // 199 lines leave room for exactly one more: adding Content-Length makes 200, which is
    // accepted, while X-One and Content-Length make 201, which is not.
    for (int i = 0; i < 199; ++i) manyLines += "X-Line: " + std::to_string(i) + "\r\n";
    // Cases that succeed come first, then those that fail. In the chunked case with extensions,
    // sizes 5 and B (11) give the 16 bytes of "hello, whole day", and 000 counts as the last
    // chunk. Interim 100 and 103 replies leave nothing behind, so their Link header is missing
    // from the expected list. For the HEAD reply chunked() stays false in spite of its header,
    // because there is no body to frame.
    const std::vector<Case> cases = {
        {.name = "length with headers lower-cased and trimmed",
         .response = "HTTP/1.1 200 OK\r\nContent-Type:  text/plain \t\r\nX-Empty:\r\nContent-Length: 5\r\n"
                     "x-type: b\r\n\r\nhello",
         .body = "hello",
         .length = 5,
         .headers =
             {{"content-type", "text/plain"}, {"x-empty", ""}, {"content-length", "5"}, {"x-type", "b"}}},
        {.name = "status line without a reason",
         .response = "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n",
         .status = 404,
         .length = 0},
        {.name = "another HTTP/1 minor version",
         .response = "HTTP/1.2 200 OK\r\nContent-Length: 2\r\n\r\nok",
         .body = "ok",
         .length = 2},
        {.name = "HTTP/1.0 closes by default",
         .response = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
         .body = "ok",
         .keepAlive = false,
         .length = 2},
        {.name = "HTTP/1.0 with keep-alive",
         .response = "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok",
         .body = "ok",
         .length = 2},
        {.name = "Connection: close",
         .response = "HTTP/1.1 200 OK\r\nConnection: upgrade, close\r\nContent-Length: 2\r\n\r\nok",
         .body = "ok",
         .keepAlive = false,
         .length = 2},
        {.name = "equal lengths, repeated and listed, are one",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\nContent-Length: 3\r\n\r\nabc",
         .body = "abc",
         .length = 3},
        {.name = "chunked with extensions, upper-case hex and trailers",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=\"v\"\r\nhello\r\n"
                     "B ; x\r\n, whole day\r\n000\r\nX-Checksum: 1\r\nX-More: 2\r\n\r\n",
         .body = "hello, whole day",
         .chunked = true},
        {.name = "chunked beside a length ignores the length and closes",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "2\r\nok\r\n0\r\n\r\n",
         .body = "ok",
         .keepAlive = false,
         .chunked = true},
        {.name = "a transfer coding not ending in chunked runs to the close",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, identity\r\n\r\n2\r\nok",
         .close = true,
         .body = "2\r\nok",
         .keepAlive = false},
        {.name = "no length runs to the close",
         .response = "HTTP/1.1 200 OK\r\n\r\nuntil the end",
         .close = true,
         .body = "until the end",
         .keepAlive = false},
        {.name = "204 has no body whatever its length says",
         .response = "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n",
         .status = 204,
         .length = 5},
        {.name = "304 has no body whatever its length says",
         .response = "HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n",
         .status = 304,
         .length = 5},
        {.name = "a HEAD reply has no body",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
         .noBody = true},
        {.name = "interim responses are skipped",
         .response = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                     "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok",
         .status = 201,
         .body = "ok",
         .length = 2,
         .headers = {{"content-length", "2"}}},
        {.name = "bare LF line ends",
         .response = "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\nok\n0\nX-T: 1\n\n",
         .body = "ok",
         .chunked = true},
        {.name = "200 header lines are taken",
         .response = manyLines + "Content-Length: 0\r\n\r\n",
         .length = 0},
        {.name = "bytes after the response are not taken and the connection is not reused",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n",
         .body = "ok",
         .keepAlive = false,
         .length = 2},
        {.name = "finishing at the close after the end",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         .close = true,
         .body = "ok",
         .keepAlive = false,
         .length = 2},

        {.name = "conflicting lengths",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
         .ok = false},
        {.name = "conflicting listed lengths",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello",
         .ok = false},
        {.name = "negative length", .response = "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", .ok = false},
        {.name = "signed length",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello",
         .ok = false},
        {.name = "empty length", .response = "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", .ok = false},
        {.name = "length past 2^62",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 4611686018427387905\r\n\r\n",
         .ok = false},
        {.name = "overflowing length",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 184467440737095516170\r\n\r\n",
         .ok = false},
        {.name = "chunk size past 2^62",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4000000000000001\r\n",
         .ok = false},
        {.name = "overflowing chunk size",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000005\r\n",
         .ok = false},
        {.name = "negative chunk size",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n",
         .ok = false},
        {.name = "chunk size line past its limit",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(2000, 'e'),
         .ok = false},
        {.name = "missing line end after chunk data",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello5\r\nworld\r\n0\r\n\r\n",
         .ok = false},
        {.name = "head past 64 KiB fails before it ends",
         .response = "HTTP/1.1 200 OK\r\nX-Big: " + big,
         .ok = false},
        {.name = "more than 200 header lines",
         .response = manyLines + "X-One: more\r\nContent-Length: 0\r\n\r\n",
         .ok = false},
        {.name = "trailers past 64 KiB",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-Big: " + big,
         .ok = false},
        {.name = "folded header line",
         .response = "HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\nContent-Length: 0\r\n\r\n",
         .ok = false},
        {.name = "space before the colon", .response = "HTTP/1.1 200 OK\r\nX-A : one\r\n\r\n", .ok = false},
        {.name = "header without a colon", .response = "HTTP/1.1 200 OK\r\nX-A one\r\n\r\n", .ok = false},
        {.name = "bare CR inside a header", .response = "HTTP/1.1 200 OK\r\nX-A: a\rb\r\n\r\n", .ok = false},
        {.name = "HTTP/0.9 body", .response = "<html>hello</html>", .close = true, .ok = false},
        {.name = "HTTP/2 status line", .response = "HTTP/2 200\r\n\r\n", .ok = false},
        {.name = "two-digit status", .response = "HTTP/1.1 20 OK\r\n\r\n", .ok = false},
        {.name = "status glued to its reason", .response = "HTTP/1.1 200OK\r\n\r\n", .ok = false},
        {.name = "switching protocols", .response = "HTTP/1.1 101 Switching Protocols\r\n\r\n", .ok = false},
        {.name = "closed before any byte", .response = "", .close = true, .ok = false},
        {.name = "closed inside the head",
         .response = "HTTP/1.1 200 OK\r\nContent-",
         .close = true,
         .ok = false},
        {.name = "closed short of the length",
         .response = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello",
         .close = true,
         .ok = false},
        {.name = "closed before the last chunk",
         .response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
         .close = true,
         .ok = false},
    };
    // The limits are tested just past the edge: 4611686018427387905 and hex 4000000000000001 are
    // both 2^62 + 1. The overflow cases are chosen so that wrapping 64-bit arithmetic would give a
    // harmless small number: 184467440737095516170 is 10 * 2^64 + 10 and would turn into 10, and
    // the long chunk size would turn into 5.
    expectCases(cases);
}

TEST(ResponseParserTest, DecodesOfferedContentCodings) {
    const std::string text = longText();
    const std::string short_ = "a short chapter";
    const std::string gz = gzip(text);
    const std::string head = "HTTP/1.1 200 OK\r\n";
    // Half of a valid stream: what is there decodes, so the fault shows only when the body ends
    // before the stream does.
    const std::string cut = gz.substr(0, gz.size() / 2);
    std::string corrupt = gz;
    // XOR with a nonzero value is sure to change the byte, whatever the compressor wrote there.
    // The header at the front stays intact, so the fault turns up midway through decoding.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0x55;
    // "deflate" stands for both zlib-wrapped and raw data, so the parser has to tell them apart
    // from the bytes; the raw case sends chunks of one byte, so even the whole split offers the
    // decoder little at a time. In the case with trailing junk the length includes those 13 bytes,
    // which are read as part of the message but never reach the sink.
    const std::vector<Case> cases = {
        {.name = "gzip by length",
         .response = withLength(head + "Content-Encoding: gzip\r\n", gz),
         .body = text,
         .length = static_cast<long long>(gz.size())},
        {.name = "x-gzip in chunks",
         .response =
             head + "Content-Encoding: X-Gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkedBody(gz, 777),
         .body = text,
         .chunked = true},
        {.name = "gzip to the close",
         .response = head + "Content-Encoding: gzip\r\n\r\n" + gzip(short_),
         .close = true,
         .body = short_,
         .keepAlive = false},
        {.name = "zlib-wrapped deflate",
         .response = withLength(head + "Content-Encoding: deflate\r\n", compress(text, 15)),
         .body = text,
         .length = static_cast<long long>(compress(text, 15).size())},
        {.name = "raw deflate",
         .response = head + "Content-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n" +
                     chunkedBody(compress(text, -15), 1),
         .body = text,
         .chunked = true},
        {.name = "identity and no coding",
         .response = withLength(head + "Content-Encoding: identity\r\n", short_),
         .body = short_,
         .length = static_cast<long long>(short_.size())},
        {.name = "bytes after the compressed stream are ignored",
         .response = withLength(head + "Content-Encoding: gzip\r\n", gzip(short_) + "trailing junk"),
         .body = short_,
         .length = static_cast<long long>(gzip(short_).size() + 13)},
        {.name = "an empty body with a coding is empty",
         .response = head + "Content-Encoding: gzip\r\nContent-Length: 0\r\n\r\n",
         .length = 0},
        {.name = "without decoding a compressed body is handed on as sent",
         .response = withLength(head + "Content-Encoding: gzip\r\n", gz),
         .decode = false,
         .body = gz,
         .length = static_cast<long long>(gz.size())},
        {.name = "without decoding any coding is handed on",
         .response = withLength(head + "Content-Encoding: br, gzip\r\n", short_),
         .decode = false,
         .body = short_,
         .length = static_cast<long long>(short_.size())},

        {.name = "corrupt gzip",
         .response = withLength(head + "Content-Encoding: gzip\r\n", corrupt),
         .ok = false,
         .decodingFailed = true},
        {.name = "not gzip at all",
         .response = withLength(head + "Content-Encoding: gzip\r\n", short_),
         .ok = false,
         .decodingFailed = true},
        {.name = "a coding not offered",
         .response = withLength(head + "Content-Encoding: br\r\n", short_),
         .ok = false,
         .decodingFailed = true},
        {.name = "several codings",
         .response = withLength(head + "Content-Encoding: deflate\r\nContent-Encoding: gzip\r\n", gz),
         .ok = false,
         .decodingFailed = true},
        {.name = "stream cut short by the length",
         .response = withLength(head + "Content-Encoding: gzip\r\n", cut),
         .ok = false,
         .decodingFailed = true},
        {.name = "stream cut short by the last chunk",
         .response =
             head + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkedBody(cut, 4096),
         .ok = false,
         .decodingFailed = true},
        {.name = "stream cut short by the close",
         .response = head + "Content-Encoding: deflate\r\n\r\n" + compress(text, 15).substr(0, 100),
         .close = true,
         .ok = false,
         .decodingFailed = true},
    };
    // Every failing case here is framed correctly, apart from being cut short, and must set
    // decodingFailed. Two codings are refused even though the body is plain gzip, and "br" is
    // refused only while decoding is on.
    expectCases(cases);
}

// Streams `total` zero bytes through gzip without holding them: about 1 KiB of output per MiB.
std::string gzipOfZeros(std::size_t total) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[16384];
    // Takes input in steps of 1 MiB, so a total that is not a multiple is rounded up. A total of
    // zero would skip the loop and leave the stream unfinished.
    for (std::size_t fed = 0; fed < total; fed += zeros.size()) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(zeros.size());
        // Only the last block ends the stream. For 64 MiB that is the block starting at 63 MiB.
        const int flush = fed + zeros.size() >= total ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer may mean more output is waiting, so deflate() runs again until it leaves
        // room. Stopping earlier would lose input when next_in is set anew for the next block.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, flush);
            out.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

// 64 MiB of zeros packed into less than 128 KiB arrive in a single feed(), and the sink refuses
// more once it has 1 MiB. Expansion must stop inside that call instead of running to the end of
// the input.
TEST(ResponseParserTest, ASinkThatStopsStopsTheExpansionOfABomb) {
    const std::string bomb = gzipOfZeros(64u << 20);
    ASSERT_LT(bomb.size(), 128u * 1024);
    ResponseParser parser(true);
    std::size_t received = 0;
    const bool ok = parser.feed(withLength("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", bomb),
                                [&](std::string_view piece) {
                                    received += piece.size();
                                    return received < (1u << 20);
                                });
    EXPECT_FALSE(ok);
    // A stop asked for by the sink is not an error: feed() returns false, but there is no message
    // and no decoding fault.
    EXPECT_TRUE(parser.error().empty());
    EXPECT_FALSE(parser.decodingFailed());
    EXPECT_FALSE(parser.done());
    EXPECT_GE(received, 1u << 20);
    // The total was below 1 MiB before the last piece and a piece is at most 64 KiB, so it ends
    // between 1048576 and 1114112 bytes.
    EXPECT_LE(received, (1u << 20) + kPiece);
    // Once stopped it stays stopped.
    EXPECT_FALSE(parser.feed("more", [](std::string_view) { return true; }));
}

TEST(ResponseParserTest, ASinkThatStopsEndsTheParseWithoutAnError) {
    ResponseParser parser(false);
    int calls = 0;
    const auto sink = [&](std::string_view) {
        ++calls;
        return false;
    };
    // The head alone brings no body bytes, so the sink is not called yet and feed() succeeds.
    ASSERT_TRUE(parser.feed("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", sink));
    EXPECT_TRUE(parser.headDone());
    EXPECT_FALSE(parser.feed("hello", sink));
    EXPECT_TRUE(parser.error().empty());
    // Reporting the close after a stop must fail too, and without another call to the sink, so the
    // count stays at 1.
    EXPECT_FALSE(parser.finishAtClose(sink));
    EXPECT_EQ(calls, 1);
}

TEST(ResponseParserTest, HeadIsReadableBeforeTheBodyAndLookupIgnoresCase) {
    ResponseParser parser(true);
    const auto sink = [](std::string_view) { return true; };
    ASSERT_TRUE(parser.feed("HTTP/1.1 302 Found\r\nLocation: /a\r\nX-Twice: 1\r\nX-Twice: 2\r\n", sink));
    // The blank line has not arrived, so more headers may follow and the head is not complete.
    EXPECT_FALSE(parser.headDone());
    ASSERT_TRUE(parser.feed("Content-Length: 4\r\n\r\nab", sink));
    EXPECT_TRUE(parser.headDone());
    EXPECT_FALSE(parser.done());
    // Half of the body is still on its way, so the connection cannot be reused yet; it becomes
    // reusable below, once "cd" fills the length of 4.
    EXPECT_FALSE(parser.keepAlive());
    EXPECT_EQ(parser.status(), 302);
    EXPECT_EQ(parser.header("LOCATION"), "/a");
    // For a repeated header, lookup gives the first value.
    EXPECT_EQ(parser.header("x-twice"), "1");
    // A missing header reads as empty, the same as one sent without a value; headers() can tell
    // the two apart.
    EXPECT_EQ(parser.header("x-missing"), "");
    ASSERT_TRUE(parser.feed("cd", sink));
    EXPECT_TRUE(parser.done());
    EXPECT_TRUE(parser.keepAlive());
    // Bytes past the end are refused quietly and cost the connection its reuse.
    EXPECT_TRUE(parser.feed("x", [](std::string_view) {
        ADD_FAILURE() << "bytes past the end reached the sink";
        return true;
    }));
    EXPECT_FALSE(parser.keepAlive());
}

}  // namespace
