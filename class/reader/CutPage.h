#pragma once
// Cuts a chapter's text into display lines of 288 points, measuring one character at a time with the
// shared text measurer in the system font at the "FontSize" setting, so that the lines agree with
// what TurnLabel draws. Keeps no state; one shared instance serves the process.
//
// Rules kept beyond the plain walk, so that no line is empty or split where it should not be:
// - A line always takes its first character, even one wider than the whole line.
// - A surrogate pair is one character: it is measured as its character and never split across lines.
// - A missing or zero "FontSize" cuts at 18 points, the size the page label then draws with.
// - A full-width mark that would begin a line hangs past the line's end instead, but never past the
//   screen's edge: where it would cross it, the line breaks earlier, before the character ahead of the
//   marks, which the marks then follow onto the next line.
#include <memory>
#include <string>
#include <string_view>

#include "gfx/Font.h"
#include "reader/TurnLabelLineInfo.h"

class CutPage {
public:
    static CutPage& sharedCutPage();

    // The lines of a chapter text as it came (with "<br>" marks); the breadcrumb names this operation
    // while it runs and the caller's name afterwards.
    std::shared_ptr<TurnLabelLineArray> resolveFromFunc(std::u16string_view text, std::string fromFunc) const;
    std::shared_ptr<TurnLabelLineArray> resolveFromFunc(std::string_view utf8, std::string fromFunc) const;

    // The text every index refers to: each "<br>", then each "<br/>", replaced by a newline.
    static std::u16string replacingLineBreakTags(std::u16string_view text);
    // The font the lines are measured in, from the settings.
    static gfx::Font lineFont();

    // Width of a line in points.
    static constexpr double kLineWidth = 288.0;
    // Room from a line's start to the screen's edge: the page is 320 points wide, lines drawn from 25.
    static constexpr double kRoomToEdge = 320.0 - 25.0;
    static constexpr double kDefaultFontSize = 18;

    // The lines of a text in which the tags were already replaced, measured in font.
    static std::shared_ptr<TurnLabelLineArray> cutLines(std::u16string_view text, const gfx::Font& font);

private:
    CutPage() = default;
};
