#pragma once
// The drawing layer's view of text: characters at UTF-16 indices, the classes line breaking looks at,
// and the program's one UTF-8/UTF-16 conversion, under which ill-formed input becomes U+FFFD so that
// text from outside can always be measured and drawn.
#include <string>
#include <string_view>

#include "foundation/Utf16.h"

namespace gfx::unicode {

using fnd::appendUtf8;
using fnd::utf16;
using fnd::utf8;
// The character starting at text[i] and the number of code units it takes (a lone surrogate is U+FFFD).
char32_t characterAt(std::u16string_view text, size_t i, size_t* units);
inline bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
// Ideographs, kana, hangul, CJK punctuation and full-width forms: characters a line may break around.
bool isCJK(char32_t c);
// The six marks a page of a chapter never begins a line with (，。？！”：): where one would, the line keeps
// it hanging at its end. Pages are cut by these alone, so that the pages and positions a reader has kept
// stay where they are; labels and text views break by the full rules (gfx/LineBreaks.h).
bool mayNotBeginLine(char32_t c);

}  // namespace gfx::unicode
