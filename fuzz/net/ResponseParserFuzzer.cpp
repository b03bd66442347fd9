// Reads arbitrary bytes as the reply on a connection, the way a server's bytes reach the reader of
// responses: the first two bytes choose the request (a HEAD or not) and the sizes of the reads the
// rest arrives in; each input is read with decompression offered and without. The sink stops after a
// bound, and what reached it must stay within that bound plus one decompressed piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ResponseParser.h"

namespace {

constexpr std::size_t kSinkLimit = 1 << 20;
constexpr std::size_t kPiece = 64 * 1024;

void require(bool condition) {
    if (!condition) std::abort();
}

void readReply(const std::string_view whole, bool decode, bool noBody, bool close, unsigned splits) {
    std::string_view reply = whole;
    net::ResponseParser parser(decode, noBody);
    std::size_t received = 0;
    bool sinkStopped = false;
    const auto sink = [&](std::string_view piece) {
        require(!sinkStopped);
        require(!piece.empty());
        received += piece.size();
        if (received >= kSinkLimit) sinkStopped = true;
        return !sinkStopped;
    };
    bool ok = true;
    for (unsigned step = 0; ok && !reply.empty(); ++step) {
        // Reads of one byte, of the whole rest or of a size from 1 to 64 bytes, in a pattern the input
        // chooses.
        const unsigned pick = (splits >> (step % 4 * 2)) & 3;
        std::size_t n = pick == 0 ? reply.size() : pick == 1 ? 1 : (splits >> 8) % 256 + 1;
        if (n > reply.size()) n = reply.size();
        ok = parser.feed(reply.substr(0, n), sink);
        reply.remove_prefix(n);
    }
    if (ok && close) ok = parser.finishAtClose(sink);

    // Decompressed bytes come in bounded pieces; bytes handed on as sent are never more than arrived.
    const std::size_t arrived = whole.size();
    require(received <= kSinkLimit + kPiece || received <= arrived);
    if (!decode) require(received <= arrived);
    require(ok || sinkStopped || !parser.error().empty());
    require(!parser.decodingFailed() || !parser.error().empty());
    require(!parser.done() || parser.headDone());
    require(!parser.keepAlive() || parser.done());
    require(!parser.done() || ok);
    if (parser.headDone()) {
        require(parser.status() >= 200 && parser.status() <= 599);
        require(parser.contentLength() >= -1);
        for (const auto& [name, value] : parser.headers()) {
            require(!name.empty());
            for (char c : name) require(!(c >= 'A' && c <= 'Z'));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool noBody = data[0] & 1;
    const bool close = data[0] & 2;
    const unsigned splits = data[1] | (static_cast<unsigned>(data[0] >> 2) << 8);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    readReply(bytes, true, noBody, close, splits);
    readReply(bytes, false, noBody, close, splits);
    return 0;
}
