// Which installed face draws a character in a font: bold CJK from a family with a real bold face, and
// characters the system family lacks from the CJK family rather than as a box.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "gfx/Font.h"
#include "gfx/PangoFonts.h"

namespace {

using gfx::Font;

struct Face {
    std::string family;
    bool bold = false;
};

Face faceFor(const Font& font, char32_t c) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::pangofonts::configure(context);
    const auto description = gfx::pangofonts::describe(font);
    PangoFontset* fontset =
        pango_font_map_load_fontset(map, context, description.get(), pango_language_from_string("zh-cn"));
    Face face;
    if (fontset) {
        PangoFont* chosen = pango_fontset_get_font(fontset, c);
        if (chosen) {
            PangoFontDescription* d = pango_font_describe(chosen);
            face.family = pango_font_description_get_family(d);
            face.bold = pango_font_description_get_weight(d) >= PANGO_WEIGHT_BOLD;
            pango_font_description_free(d);
            g_object_unref(chosen);
        }
        g_object_unref(fontset);
    }
    g_object_unref(context);
    return face;
}

TEST(PangoFontsTest, BoldChineseComesFromARealBoldFace) {
    for (const Font& font : {Font::boldSystemFont(17), Font::fontWithNameSize("Helvetica-Bold", 15)}) {
        SCOPED_TRACE(font.family());
        for (char32_t c : {U'量', U'瞳'}) {
            const Face face = faceFor(font, c);
            EXPECT_EQ(face.family, Font::cjkFamily());
            EXPECT_TRUE(face.bold);
        }
    }
}

// The reading text and every regular label keep the system family; only what it lacks falls back.
TEST(PangoFontsTest, RegularTextKeepsTheSystemFamilyAndFallsBackOnlyForWhatItLacks) {
    for (const Font& font : {Font::systemFont(17), Font::fontWithNameSize("Arial", 15)}) {
        SCOPED_TRACE(font.family());
        EXPECT_EQ(faceFor(font, U'量').family, Font::systemFamily());
        EXPECT_FALSE(faceFor(font, U'量').bold);
        EXPECT_EQ(faceFor(font, U'\u3400').family, Font::cjkFamily()) << "a rare character is not a box";
    }
    EXPECT_EQ(faceFor(Font::fontWithNameSize("Arial", 15), U'W').family, "Liberation Sans");
}

}  // namespace
