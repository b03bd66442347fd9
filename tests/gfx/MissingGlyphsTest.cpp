// The characters a canvas draws as boxes because none of the app's fonts has them: noted as they are
// drawn, with how often and the first text each was in, and none among the symbols the app draws itself.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gfx/Font.h"
#include "gfx/MissingGlyphs.h"
#include "gfx/Surface.h"

namespace {

using gfx::Font;
using gfx::missingglyphs::MissingGlyph;

void draw(std::u16string_view text, const Font& font = Font::systemFont(17)) {
    gfx::Surface surface(200, 40);
    surface.canvas().drawTextInRect(text, {0, 0, 200, 40}, font, gfx::Color::blackColor());
}

// A private-use character of the last plane: no font of the set has a glyph for it.
constexpr char32_t kNoGlyph = 0x10FFFD;

TEST(MissingGlyphsTest, ACharacterNoFontHasIsNotedWithItsTimesAndFirstTextUntilTaken) {
    gfx::missingglyphs::take();
    draw(u"书\U0010FFFD名");
    draw(u"\U0010FFFD and \U0010FFFD", Font::boldSystemFont(15));
    draw(u"书名 Name");
    const std::vector<MissingGlyph> missing = gfx::missingglyphs::take();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].character, kNoGlyph);
    EXPECT_EQ(missing[0].times, 3u);
    EXPECT_EQ(missing[0].firstText, "书\U0010FFFD名");
    EXPECT_EQ(gfx::missingglyphs::describe(missing),
              "U+10FFFD \U0010FFFD (3 times, first in \"书\U0010FFFD名\")");
    EXPECT_TRUE(gfx::missingglyphs::take().empty()) << "a take forgets what it gave";
}

// What the app's screens and images draw besides Chinese and Latin text: the keyboard's backspace, the
// write buttons' pencil, the close cross, the arrows and the home sign, in every weight and slant.
TEST(MissingGlyphsTest, TheSymbolsTheAppDrawsItselfAllHaveGlyphs) {
    const std::u16string_view symbols[] = {u"\u232B", u"\u270E", u"×", u"›",    u"↑",      u"↻", u"⌂",
                                           u"…",      u"·",      u"—", u"“书”", u"《书》", u"￥"};
    const Font fonts[] = {Font::systemFont(17), Font::boldSystemFont(17), Font::italicSystemFont(17),
                          Font::fontWithNameSize("Helvetica", 15)};
    gfx::missingglyphs::take();
    for (const Font& font : fonts)
        for (std::u16string_view s : symbols) draw(s, font);
    EXPECT_EQ(gfx::missingglyphs::describe(gfx::missingglyphs::take()), "");
}

}  // namespace
