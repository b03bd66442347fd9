/*
 * Scans the input once, skipping ASCII in bulk and decoding other sequences one by one, and copies
 * each stretch between ill-formed sequences with a single append.
 */
#include "codec/Utf8.h"

#include <cstdint>
#include <cstring>

#include "foundation/Utf16.h"

namespace codec {
namespace {

using fnd::utf8step::Decoded;
using fnd::utf8step::Step;

// Length of the run of ASCII bytes at p, eight bytes at a time where it can.
inline size_t asciiRun(const unsigned char* p, size_t avail) {
    size_t i = 0;
    while (i + 8 <= avail) {
        uint64_t word;
        // Copied because p + i may not be aligned for a uint64_t.
        std::memcpy(&word, p + i, 8);
        // A top bit set in any of the eight bytes ends the fast loop; the byte loop below finds
        // which one.
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < avail && p[i] < 0x80) ++i;
    return i;
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

CleanResult cleanUTF8(std::string_view bytes) {
    CleanResult result;
    result.text.reserve(bytes.size());
    const unsigned char* p = bytesOf(bytes);
    const size_t size = bytes.size();
    size_t i = 0;
    size_t runStart = 0;
    while (i < size) {
        i += asciiRun(p + i, size - i);
        if (i >= size) break;
        const Decoded d = fnd::utf8step::decode(p + i, size - i);
        if (d.step == Step::Valid) {
            i += d.length;
            continue;
        }
        // For "ab", 0xFF, "cd" this appends "ab", runStart becomes 3, and the append after the
        // loop adds "cd".
        result.text.append(bytes.substr(runStart, i - runStart));
        result.droppedBytes += d.length;
        if (d.step == Step::Truncated) result.incompleteAtEnd = true;
        i += d.length;
        runStart = i;
    }
    result.text.append(bytes.substr(runStart, i - runStart));
    return result;
}

}  // namespace codec
