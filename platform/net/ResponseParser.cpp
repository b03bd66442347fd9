/*
 * Parses one HTTP/1 response, fed in slices of any size, and hands its body to a sink piece by
 * piece. State::feed loops over the phases: readHead collects lines through nextLine, headComplete
 * picks the framing and chooseCoding the compression, and readBody cuts the body out of the stream
 * and sends it through deliver, which inflates it where needed. Failed is final; fail enters it
 * with a message, and stop without one when the sink refuses. The caller reports the end of the
 * connection with finishAtClose, which is what ends a body that has neither a length nor chunks.
 */
#include "net/ResponseParser.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "foundation/CharacterClass.h"

namespace net {

namespace {

// Bounds on what the peer can make us hold: the head (and, separately, the trailers) of a response,
// the number of its header lines, one chunk-size line, and one piece of decompressed output.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr int kMaxHeadLines = 200;
constexpr std::size_t kMaxChunkLineBytes = 1024;
constexpr std::size_t kOutputPiece = 64 * 1024;
// The largest body length or chunk size taken; anything past it is refused rather than risked in
// arithmetic.
constexpr unsigned long long kMaxLength = 1ULL << 62;
// zlib counts input in a 32-bit type: a longer view is handed over in parts of this size.
constexpr std::size_t kMaxInflateInput = 1U << 30;

// Runs Head, Body, Done; a response without a body goes from Head straight to Done. Nothing leaves
// Failed.
enum class Phase { Head, Body, Done, Failed };
// How the end of the body is found: there is no body, a byte count, chunk sizes, or the close of
// the connection.
enum class Framing { None, Length, Chunked, Close };
// Size, Data and DataEnd repeat for each chunk; a chunk of size 0 leads to Trailer instead.
enum class ChunkStep { Size, Data, DataEnd, Trailer };
enum class Coding { Identity, Gzip, Deflate };
// More means that the bytes given are used up and the line is still incomplete.
enum class LineResult { More, Line, TooLong };

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The -1 for any other character is how takeChunkSize finds the end of the number.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The characters a header name may hold.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c)) return true;
    // strchr also matches the terminating zero of its string, so a zero byte has to be excluded
    // separately.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Calls f with each non-empty, trimmed element of a comma-separated list.
template <typename F>
void forEachListItem(std::string_view list, F&& f) {
    // Empty elements are skipped: ", gzip ,," calls f once, with "gzip".
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trimBlanks(list.substr(0, comma));
        if (!item.empty()) f(item);
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

// "HTTP/1.<digit> <three digits>[ <reason>]"; the minor version and status are given back.
bool parseStatusLine(std::string_view line, int& minor, int& status) {
    // 12 is the length of "HTTP/1.1 200", the shortest line accepted. The size is tested first
    // because the indexes below rely on it.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || !isDigit(line[7]) || line[8] != ' ') {
        return false;
    }
    // The first digit limits the status to 100 through 599.
    if (line[9] < '1' || line[9] > '5' || !isDigit(line[10]) || !isDigit(line[11])) return false;
    // Without this, "HTTP/1.1 2000" would be read as status 200.
    if (line.size() > 12 && line[12] != ' ') return false;
    minor = line[7] - '0';
    status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    return true;
}

}  // namespace

struct ResponseParser::State {
    State(bool decodeBody, bool headRequest) : decode(decodeBody), noBody(headRequest) {}
    ~State() { endInflate(); }

    // When false, a compressed body reaches the sink as it was sent.
    const bool decode;
    // Set for the reply to a HEAD request, whose headers may describe a body that is not sent.
    const bool noBody;

    Phase phase = Phase::Head;
    std::string error;
    bool decodingFailed = false;

    // The line being read (head, chunk size or trailer) when it spans feeds; a line that arrives whole
    // is read straight from the fed bytes.
    std::string line;
    // Bytes the current head (or the trailers) may still take, and the header lines it has had.
    std::size_t lineBudget = kMaxHeadBytes;
    // Counts header lines, then starts again from 0 for the trailers.
    int headerLines = 0;
    bool statusSeen = false;
    bool headDone = false;
    int minor = 1;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    Framing framing = Framing::None;
    ChunkStep chunkStep = ChunkStep::Size;
    bool chunkCarriageReturn = false;
    bool chunked = false;
    // Stays -1 unless a valid Content-Length applies; chunked framing leaves it at -1 even when
    // the header is there.
    long long contentLength = -1;
    // Bytes still to come of the whole body under Length framing, or of the current chunk under
    // Chunked.
    unsigned long long remaining = 0;

    bool connectionKeepAlive = false;
    // Stays false for a body that ends at the close, since no further response can follow it.
    bool framingAllowsReuse = false;
    // Bytes came after the end of this response, so the connection is out of step with its
    // requests.
    bool bytesBeyond = false;
    bool closed = false;
    bool received = false;

    Coding coding = Coding::Identity;
    bool streamStarted = false;
    bool streamEnded = false;
    bool inflating = false;
    // The first two bytes of a deflate body, kept here because they may arrive in separate feeds.
    unsigned char deflateLead[2] = {0, 0};
    std::size_t deflateLeadSize = 0;
    z_stream zs{};
    std::unique_ptr<unsigned char[]> output;

    // Returns false so that a caller can report and leave in one statement. decoding marks errors
    // of the content coding as opposed to those of the HTTP framing.
    bool fail(std::string why, bool decoding = false) {
        phase = Phase::Failed;
        error = std::move(why);
        decodingFailed = decoding;
        endInflate();
        return false;
    }
    // The sink chose to stop: the parse ends without an error of its own.
    bool stop() {
        phase = Phase::Failed;
        endInflate();
        return false;
    }
    void endInflate() {
        // inflateEnd must match a successful inflateInit2. The flag ensures that, and makes
        // further calls harmless.
        if (inflating) inflateEnd(&zs);
        inflating = false;
        output.reset();
    }

    // Takes bytes of a line from `bytes` within `lineBudget`; on Line, `text` is the line without
    // its line end (valid until line is cleared or more bytes are read).
    LineResult nextLine(std::string_view& bytes, std::string_view& text) {
        const std::size_t newline = bytes.find('\n');
        // The newline counts against the budget too.
        const std::size_t take = newline == std::string_view::npos ? bytes.size() : newline + 1;
        // Tested before anything is appended, so line cannot grow past the budget however the
        // bytes are split.
        if (take > lineBudget) return LineResult::TooLong;
        lineBudget -= take;
        if (newline == std::string_view::npos) {
            line.append(bytes);
            bytes = {};
            return LineResult::More;
        }
        // Without a kept beginning, the text is a view into the fed bytes. Otherwise the rest is
        // joined to line and the text is a view into that, which is why callers clear line only
        // when they have finished with the text.
        if (line.empty()) {
            text = bytes.substr(0, newline);
        } else {
            line.append(bytes.substr(0, newline));
            text = line;
        }
        bytes.remove_prefix(newline + 1);
        // Done after joining, since the "\r" may have come in an earlier feed than its "\n". A
        // line ended by "\n" alone is accepted as well.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return LineResult::Line;
    }

    bool feed(std::string_view bytes, const BodySink& sink) {
        if (!bytes.empty()) received = true;
        // Each pass uses up bytes or changes the phase, and the loop goes on, so one feed can
        // carry the head, the body and what follows.
        while (!bytes.empty()) {
            switch (phase) {
                case Phase::Failed:
                    return false;
                case Phase::Done:
                    // The extra bytes are not parsed; noting them is enough to make keepAlive()
                    // refuse the connection.
                    bytesBeyond = true;
                    return true;
                case Phase::Head:
                    if (!readHead(bytes)) return false;
                    break;
                case Phase::Body:
                    if (!readBody(bytes, sink)) return false;
                    break;
            }
        }
        // A body of no bytes ends as soon as its head does.
        if (phase == Phase::Body && framing == Framing::Length && remaining == 0) return endBody();
        // Makes an empty feed after a failure report false too.
        return phase != Phase::Failed;
    }

    bool readHead(std::string_view& bytes) {
        if (!statusSeen) {
            // Anything that does not begin as an HTTP/1 status line fails at once rather than being
            // buffered up to the head's limit.
            static constexpr std::string_view kPrefix = "HTTP/1.";
            // The prefix is checked across feeds. After "HT", a feed of "TP/1.1" has 2 characters
            // behind it, so its first 5 bytes are compared with "TP/1.".
            const std::size_t have = line.size();
            if (have < kPrefix.size()) {
                const std::size_t n = std::min(kPrefix.size() - have, bytes.size());
                if (bytes.substr(0, n) != kPrefix.substr(have, n))
                    return fail("the reply is not an HTTP/1 response");
            }
        }
        std::string_view text;
        switch (nextLine(bytes, text)) {
            case LineResult::More:
                return true;
            case LineResult::TooLong:
                return fail("the response head is larger than 64 KiB");
            case LineResult::Line:
                break;
        }
        const bool ok = takeHeadLine(text);
        // Only now, because text may be a view into line.
        line.clear();
        return ok;
    }

    bool takeHeadLine(std::string_view text) {
        // nextLine has already removed the line's own "\r", so any that is left lies inside the
        // line.
        if (text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos) {
            return fail("the response head holds a stray control character");
        }
        if (!statusSeen) {
            if (!parseStatusLine(text, minor, status)) return fail("malformed status line");
            statusSeen = true;
            return true;
        }
        // The empty line ends the head. It is tested before the counter, so it does not count as a
        // header line.
        if (text.empty()) return headComplete();
        if (text.front() == ' ' || text.front() == '\t') return fail("folded header line");
        if (++headerLines > kMaxHeadLines) return fail("the response has more than 200 header lines");
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0) return fail("malformed header line");
        const std::string_view name = text.substr(0, colon);
        // The name is not trimmed, so a blank before the colon, as in "Name : x", is refused here.
        if (!std::all_of(name.begin(), name.end(), isTokenChar)) return fail("malformed header name");
        // Names are stored in lower case, which lets the code below compare them exactly.
        headers.emplace_back(fnd::chars::asciiLowercase(name),
                             std::string(trimBlanks(text.substr(colon + 1))));
        return true;
    }

    bool headComplete() {
        if (status >= 100 && status < 200) {
            if (status == 101) return fail("the server switched protocols, which was not asked for");
            // An interim response: its head is dropped and the next one read afresh.
            headers.clear();
            // The status of an interim response must not remain visible as the final one. The
            // limits below also start afresh for each head.
            status = 0;
            statusSeen = false;
            headerLines = 0;
            lineBudget = kMaxHeadBytes;
            return true;
        }
        headDone = true;

        bool close = false;
        bool keepAliveToken = false;
        bool hasTransferEncoding = false;
        bool hasContentLength = false;
        std::string finalTransferCoding;
        for (const auto& [name, value] : headers) {
            if (name == "connection") {
                forEachListItem(value, [&](std::string_view token) {
                    if (fnd::chars::equalsIgnoringAsciiCase(token, "close")) close = true;
                    if (fnd::chars::equalsIgnoringAsciiCase(token, "keep-alive")) keepAliveToken = true;
                });
            } else if (name == "transfer-encoding") {
                hasTransferEncoding = true;
                forEachListItem(value, [&](std::string_view coding) {
                    // Each coding overwrites the one before, across repeated headers too, so
                    // "gzip, chunked" leaves "chunked". Only the last coding decides the framing.
                    finalTransferCoding = fnd::chars::asciiLowercase(coding);
                });
            } else if (name == "content-length") {
                hasContentLength = true;
            }
        }
        // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless
        // "keep-alive" is named. "close" wins when both are present.
        connectionKeepAlive = !close && (minor >= 1 || keepAliveToken);

        long long length = -1;
        // A bad length is not an error yet: it is fatal only where the length frames the body. In
        // a bodiless response it just leaves contentLength at -1.
        const bool lengthValid = !hasContentLength || parseContentLength(length);

        // These responses end with their head whatever length or coding they declare. Waiting for
        // that body would hang on a connection that stays open.
        if (noBody || status == 204 || status == 304) {
            contentLength = lengthValid ? length : -1;
            framing = Framing::None;
            framingAllowsReuse = true;
            phase = Phase::Done;
            return true;
        }
        // Tested before Content-Length, so transfer coding takes precedence when both are sent.
        if (hasTransferEncoding) {
            if (finalTransferCoding == "chunked") {
                framing = Framing::Chunked;
                chunked = true;
                chunkStep = ChunkStep::Size;
                // What is left of the head's budget is replaced by the smaller one for a
                // chunk-size line.
                lineBudget = kMaxChunkLineBytes;
                // A length beside chunked framing, or chunks from an HTTP/1.0 peer, make the framing
                // doubtful: the connection is not trusted with another request.
                framingAllowsReuse = !hasContentLength && minor >= 1;
            } else {
                // Without chunked as the last coding nothing marks the end of the body, so it runs
                // to the close.
                framing = Framing::Close;
            }
        } else if (hasContentLength) {
            if (!lengthValid) return fail("malformed or conflicting Content-Length");
            framing = Framing::Length;
            contentLength = length;
            remaining = static_cast<unsigned long long>(length);
            framingAllowsReuse = true;
        } else {
            // Neither header is present, so the body is whatever arrives before the close.
            framing = Framing::Close;
        }
        phase = Phase::Body;
        return chooseCoding();
    }

    // Every Content-Length value, comma-separated lists included, must be the same run of digits.
    bool parseContentLength(long long& length) const {
        // Tells "no value yet" from a value of 0. It is still false after a header with no
        // elements, such as one holding only commas, and that is refused below.
        bool any = false;
        bool ok = true;
        unsigned long long value = 0;
        for (const auto& [name, headerValue] : headers) {
            if (name != "content-length") continue;
            forEachListItem(headerValue, [&](std::string_view item) {
                unsigned long long v = 0;
                for (char c : item) {
                    if (!isDigit(c)) {
                        ok = false;
                        // Leaves only the lambda; ok stays false whatever later values hold.
                        return;
                    }
                    const unsigned digit = static_cast<unsigned>(c - '0');
                    // The limit is tested before multiplying: v * 10 + digit is within kMaxLength
                    // exactly when v is at most (kMaxLength - digit) / 10, so the arithmetic
                    // cannot wrap.
                    if (v > (kMaxLength - digit) / 10) {
                        ok = false;
                        return;
                    }
                    v = v * 10 + digit;
                }
                // "4, 4" passes as 4, while "4, 5" is refused, because it leaves the end of the
                // body in doubt.
                if (any && v != value) ok = false;
                any = true;
                value = v;
            });
        }
        if (!ok || !any) return false;
        length = static_cast<long long>(value);
        return true;
    }

    bool chooseCoding() {
        coding = Coding::Identity;
        if (!decode) return true;
        int codings = 0;
        bool known = true;
        for (const auto& [name, value] : headers) {
            if (name != "content-encoding") continue;
            forEachListItem(value, [&](std::string_view item) {
                // "identity" changes nothing, so it does not count as a coding: "identity, gzip"
                // is still a single one.
                if (fnd::chars::equalsIgnoringAsciiCase(item, "identity")) return;
                ++codings;
                if (fnd::chars::equalsIgnoringAsciiCase(item, "gzip") ||
                    fnd::chars::equalsIgnoringAsciiCase(item, "x-gzip")) {
                    coding = Coding::Gzip;
                } else if (fnd::chars::equalsIgnoringAsciiCase(item, "deflate")) {
                    coding = Coding::Deflate;
                } else {
                    known = false;
                }
            });
        }
        if (!known) return fail("the body uses a content coding that was not offered", true);
        // deliver can undo only one layer, so even "gzip, gzip" is refused.
        if (codings > 1) return fail("the body uses several content codings", true);
        return true;
    }

    bool readBody(std::string_view& bytes, const BodySink& sink) {
        switch (framing) {
            case Framing::None:
                return true;
            case Framing::Close: {
                const std::string_view piece = bytes;
                bytes = {};
                return deliver(piece, sink);
            }
            case Framing::Length: {
                if (!takeCounted(bytes, sink)) return false;
                // The body ends with its last counted byte, without waiting for the connection to
                // close.
                return remaining > 0 || endBody();
            }
            case Framing::Chunked:
                return readChunked(bytes, sink);
        }
        return true;
    }

    // Hands on up to `remaining` bytes of the body.
    bool takeCounted(std::string_view& bytes, const BodySink& sink) {
        // The smaller value is chosen in the wide type before narrowing, so a large remainder is
        // not cut short where size_t has 32 bits. Bytes past the count stay in `bytes` for the
        // next step.
        const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(remaining, bytes.size()));
        const std::string_view piece = bytes.substr(0, n);
        bytes.remove_prefix(n);
        remaining -= n;
        return deliver(piece, sink);
    }

    // Takes one step per call and leaves the rest of the bytes to the loop in feed. The step and
    // its counters are members, so a chunk may be split at any byte.
    bool readChunked(std::string_view& bytes, const BodySink& sink) {
        std::string_view text;
        switch (chunkStep) {
            case ChunkStep::Size: {
                const LineResult r = nextLine(bytes, text);
                if (r == LineResult::More) return true;
                if (r == LineResult::TooLong) return fail("chunk size line too long");
                const bool ok = takeChunkSize(text);
                line.clear();
                return ok;
            }
            case ChunkStep::Data:
                if (!takeCounted(bytes, sink)) return false;
                if (remaining == 0) {
                    chunkStep = ChunkStep::DataEnd;
                    // Remembers a "\r" whose "\n" may only come with the next feed.
                    chunkCarriageReturn = false;
                }
                return true;
            case ChunkStep::DataEnd: {
                // feed calls this only while bytes remain, so there is a first character.
                const char c = bytes.front();
                // Accepts "\r\n" or a bare "\n"; a second "\r" falls through to the failure.
                if (c == '\r' && !chunkCarriageReturn) {
                    chunkCarriageReturn = true;
                } else if (c == '\n') {
                    chunkStep = ChunkStep::Size;
                    // Each chunk-size line gets a full budget of its own.
                    lineBudget = kMaxChunkLineBytes;
                } else {
                    return fail("chunk data not followed by a line end");
                }
                bytes.remove_prefix(1);
                return true;
            }
            case ChunkStep::Trailer: {
                const LineResult r = nextLine(bytes, text);
                if (r == LineResult::More) return true;
                if (r == LineResult::TooLong) return fail("the response trailers are larger than 64 KiB");
                // Worked out before line is cleared, since text may be a view into it. Trailer
                // lines are limited in size and number and then dropped; they do not join the
                // headers.
                const bool last = text.empty();
                line.clear();
                if (last) return endBody();
                if (++headerLines > kMaxHeadLines)
                    return fail("the response has more than 200 trailer lines");
                return true;
            }
        }
        return true;
    }

    // "<hex digits>[ ;extensions]": the extensions are not used.
    bool takeChunkSize(std::string_view text) {
        unsigned long long size = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const int digit = hexValue(text[i]);
            if (digit < 0) break;
            // Tests the limit before multiplying, as for Content-Length. "1a;x=y" gives 1, then 1
            // * 16 + 10 = 26, and stops at the ";".
            if (size > (kMaxLength - static_cast<unsigned>(digit)) / 16) return fail("chunk size too large");
            size = size * 16 + static_cast<unsigned>(digit);
        }
        // Without this, an empty line or one that begins with an extension would be taken for size
        // 0, the end of the body.
        if (i == 0) return fail("malformed chunk size");
        const std::string_view rest = trimBlanks(text.substr(i));
        if (!rest.empty() && rest.front() != ';') return fail("malformed chunk size");
        // The zero-size chunk is the last one and has no data. The trailers after it get the
        // larger budget of a head, shared by all their lines.
        if (size == 0) {
            chunkStep = ChunkStep::Trailer;
            lineBudget = kMaxHeadBytes;
            headerLines = 0;
        } else {
            chunkStep = ChunkStep::Data;
            remaining = size;
        }
        return true;
    }

    // The body's framing has ended: a compressed stream must have ended with it.
    bool endBody() {
        // A body with no bytes at all passes even when a coding was declared, because its stream
        // was not begun.
        if (coding != Coding::Identity && streamStarted && !streamEnded) {
            return fail("the compressed body ends before its stream does", true);
        }
        endInflate();
        phase = Phase::Done;
        return true;
    }

    bool deliver(std::string_view piece, const BodySink& sink) {
        if (piece.empty()) return true;
        // The sink's false becomes a stop, which leaves error() empty.
        if (coding == Coding::Identity) return sink(piece) || stop();
        if (streamEnded) return true;  // bytes after the compressed stream are not part of the content
        // Set before the two lead bytes are complete, so a deflate body of a single byte is
        // reported as cut short by endBody.
        streamStarted = true;
        if (!inflating) {
            int windowBits = 16 + MAX_WBITS;  // gzip wrapper only
            if (coding == Coding::Deflate) {
                // "deflate" should be zlib-wrapped, but some servers send a raw stream: the first two
                // bytes tell them apart the way zlib's own header check does.
                while (deflateLeadSize < 2 && !piece.empty()) {
                    deflateLead[deflateLeadSize++] = static_cast<unsigned char>(piece.front());
                    piece.remove_prefix(1);
                }
                // The type of stream cannot be told yet; the byte waits in deflateLead for the
                // next piece.
                if (deflateLeadSize < 2) return true;
                const unsigned cmf = deflateLead[0];
                const unsigned flg = deflateLead[1];
                // With the common start 78 9C: the low half of 78 is 8 (deflate), 7 + 8 = 15 is an
                // allowed window, and 0x789C = 30876 = 31 * 996, so the stream is zlib-wrapped.
                const bool zlibHeader =
                    (cmf & 0x0f) == Z_DEFLATED && (cmf >> 4) + 8 <= MAX_WBITS && (cmf * 256 + flg) % 31 == 0;
                // A negative value makes zlib expect a raw stream with no header or checksum.
                windowBits = zlibHeader ? MAX_WBITS : -MAX_WBITS;
            }
            if (inflateInit2(&zs, windowBits) != Z_OK)
                return fail("could not start decompressing the body", true);
            // Set only after zlib has been initialised, because endInflate goes by it.
            inflating = true;
            output = std::make_unique<unsigned char[]>(kOutputPiece);
            if (coding == Coding::Deflate) {
                // The two bytes were taken off the piece to be examined, but they belong to the
                // stream, so they are inflated ahead of the rest.
                const std::string_view lead(reinterpret_cast<const char*>(deflateLead), 2);
                if (!inflatePiece(lead, sink)) return false;
                if (streamEnded) return true;
            }
        }
        while (!piece.empty() && !streamEnded) {
            const std::size_t n = std::min(piece.size(), kMaxInflateInput);
            if (!inflatePiece(piece.substr(0, n), sink)) return false;
            piece.remove_prefix(n);
        }
        return true;
    }

    // Inflates one run of input, handing each filled output piece to the sink before making the next,
    // so that a sink that stops also stops the expansion.
    bool inflatePiece(std::string_view input, const BodySink& sink) {
        // zlib only reads its input, but next_in is not necessarily declared const, hence the
        // cast.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        zs.avail_in = static_cast<uInt>(input.size());
        // Runs again while input remains or the output piece was filled, since zlib may hold more
        // output after it has taken all the input. 100 KiB of output, for example, reaches the
        // sink as 64 KiB and then 36 KiB.
        do {
            zs.next_out = output.get();
            zs.avail_out = static_cast<uInt>(kOutputPiece);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR is let through: it means only that no progress was possible, not that
            // the data is bad.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                return fail("the compressed body is corrupt", true);
            }
            const std::size_t produced = kOutputPiece - zs.avail_out;
            if (rc == Z_STREAM_END) streamEnded = true;
            if (produced > 0 &&
                !sink(std::string_view(reinterpret_cast<const char*>(output.get()), produced))) {
                return stop();
            }
            if (streamEnded) {
                // Comes after the sink has seen the last piece, because this frees the output
                // buffer. Input left after the end of the stream is dropped.
                endInflate();
                return true;
            }
            if (rc == Z_BUF_ERROR) break;  // nothing more can be made until more input arrives
        } while (zs.avail_in > 0 || zs.avail_out == 0);
        return true;
    }

    bool finishAtClose() {
        // Noted in every phase, so keepAlive() is false even for a response that was already
        // complete.
        closed = true;
        switch (phase) {
            case Phase::Failed:
                return false;
            case Phase::Done:
                return true;
            case Phase::Head:
                return fail(!received ? "the connection closed before a response arrived"
                                      : "the connection closed before the response head was complete");
            case Phase::Body:
                break;
        }
        switch (framing) {
            case Framing::Close:
            case Framing::None:
                // Here the close is the proper end of the body, though endBody still refuses a
                // compressed stream that has not finished.
                return endBody();
            case Framing::Length:
                if (remaining == 0) return endBody();
                return fail("the connection closed " + std::to_string(remaining) +
                            " bytes before the end of the body");
            case Framing::Chunked:
                // Only the zero-size chunk and the trailers' empty line end a chunked body, so a
                // close before them means it was cut off.
                return fail("the connection closed before the last chunk of the body");
        }
        return false;
    }
};

ResponseParser::ResponseParser(bool decode, bool noBody) : s_(std::make_unique<State>(decode, noBody)) {}

ResponseParser::~ResponseParser() = default;

bool ResponseParser::feed(std::string_view bytes, const BodySink& sink) {
    return s_->feed(bytes, sink);
}

bool ResponseParser::finishAtClose(const BodySink&) {
    return s_->finishAtClose();
}

bool ResponseParser::headDone() const {
    return s_->headDone;
}

bool ResponseParser::done() const {
    return s_->phase == Phase::Done;
}

int ResponseParser::status() const {
    // Final only once headDone() is true: until then it can be 0 or the status of an interim
    // response being read.
    return s_->status;
}

const std::vector<std::pair<std::string, std::string>>& ResponseParser::headers() const {
    return s_->headers;
}

std::string ResponseParser::header(std::string_view name) const {
    // Returns the first match when a header is repeated. An absent header and one with an empty
    // value both give "".
    for (const auto& [key, value] : s_->headers) {
        if (fnd::chars::equalsIgnoringAsciiCase(key, name)) return value;
    }
    return "";
}

long long ResponseParser::contentLength() const {
    return s_->contentLength;
}

bool ResponseParser::chunked() const {
    return s_->chunked;
}

bool ResponseParser::keepAlive() const {
    // Another request may use the connection only if this response ended by its own framing, both
    // sides keep the connection open, and nothing came after the end.
    return s_->phase == Phase::Done && s_->connectionKeepAlive && s_->framingAllowsReuse &&
           !s_->bytesBeyond && !s_->closed;
}

const std::string& ResponseParser::error() const {
    // Empty after a stop by the sink, so an empty text does not by itself mean success.
    return s_->error;
}

bool ResponseParser::decodingFailed() const {
    return s_->decodingFailed;
}

}  // namespace net
