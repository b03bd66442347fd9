#pragma once
// The UTF-8 check of outside text (a reply, a chapter, a package's file is valid UTF-8 when nothing would
// be dropped from it) and the conversion between UTF-8 and the UTF-16 code units that text indices count
// in.
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/Utf16.h"

namespace codec {

struct CleanResult {
    std::string text;
    // The input ends inside a sequence that more bytes could still complete; the reply is cut off.
    bool incompleteAtEnd = false;
    // Bytes left out of text, a cut-off tail included: text.size() + droppedBytes == input size.
    size_t droppedBytes = 0;
};

// Keeps well-formed UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF) and drops every
// ill-formed sequence. An ill-formed sequence is dropped as its longest well-formed prefix, or as
// one byte when no longer prefix exists, so the byte after it is looked at again.
CleanResult cleanUTF8(std::string_view bytes);

// The one UTF-8/UTF-16 conversion: ill-formed sequences (dropped as by cleanUTF8) become one U+FFFD
// each, lone surrogates U+FFFD.
using fnd::utf16;
using fnd::utf8;

}  // namespace codec
