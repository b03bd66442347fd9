#pragma once
// The characters drawn without a glyph: where none of the app's fonts has one, the text library draws a
// box holding the character's code instead. Every canvas notes them as it draws, so that a run of the
// app (a driver script, the image generator) can say which characters its screens showed as boxes.
// The record is the process's, shared by the threads that draw.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace gfx::missingglyphs {

struct MissingGlyph {
    char32_t character = 0;
    size_t times = 0;       // how many boxes were drawn for it
    std::string firstText;  // the first text (UTF-8) it was drawn in
};

// Notes the characters of a laid-out text (its UTF-8) that were given no glyph; nothing when it has none.
void noteLayout(PangoLayout* layout, std::string_view utf8);

// What has been noted since the process began or since the last take, by character, and forgets it.
std::vector<MissingGlyph> take();

// "U+232B ⌫ (2 times, first in "⌫ 删除")", one character after another, for a message.
std::string describe(const std::vector<MissingGlyph>& missing);

}  // namespace gfx::missingglyphs
