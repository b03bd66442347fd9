#pragma once
// The shared vocabulary of text layout: how lines break, how they align, the lines a layout produces
// and text with colour and font per range. Every index counts UTF-16 code units.
#include <cstddef>
#include <string>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Font.h"

namespace gfx {

enum class LineBreakMode {
    WordWrap,       // break where the line-breaking rules allow; a word longer than the line breaks anywhere
    CharacterWrap,  // break before the first character that does not fit
    Clip,           // one line per paragraph, cut off at the edge
    HeadTruncation,
    TailTruncation,
    MiddleTruncation,
};

enum class TextAlignment { Left, Center, Right };

// One laid-out line: a range of the text, its measured width and, when truncated, the text drawn
// instead of the range (with an ellipsis).
struct TextLine {
    size_t start = 0;
    size_t length = 0;
    double width = 0;
    bool truncated = false;
    std::u16string truncatedText;
};

// Colour and font for a range of an attributed text; ranges may leave gaps, which use the defaults.
struct TextRun {
    size_t location = 0;
    size_t length = 0;
    Font font;
    Color color = Color::blackColor();
};

struct AttributedText {
    std::u16string text;
    Font font;                          // default for characters in no run
    Color color = Color::blackColor();  // default for characters in no run
    std::vector<TextRun> runs;          // later runs win where ranges overlap
};

}  // namespace gfx
