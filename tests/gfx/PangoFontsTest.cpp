// The fonts the app draws with: only its own set, whatever the machine's font configuration holds or
// says, and which face of it draws a character in a font: bold CJK from a family with a real bold face,
// and characters the system family lacks from the CJK family rather than as a box.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gfx/Font.h"
#include "gfx/PangoFonts.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/Surface.h"

namespace {

using gfx::Font;

struct MapUnref {
    void operator()(PangoFontMap* map) const { g_object_unref(map); }
};
using FontMap = std::unique_ptr<PangoFontMap, MapUnref>;

// The families a font map lists, without the generic names Pango always adds.
std::set<std::string> familiesOf(PangoFontMap* map) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    std::set<std::string> names;
    for (int k = 0; k < count; ++k) names.insert(pango_font_family_get_name(families[k]));
    g_free(families);
    for (const char* generic : {"Sans", "Serif", "Monospace", "System-ui"}) names.erase(generic);
    return names;
}

struct Face {
    std::string family;
    bool bold = false;
};

Face faceFor(const PangoFontDescription* description, char32_t c) {
    static PangoFontMap* const map = gfx::pangofonts::newFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::pangofonts::configure(context);
    PangoFontset* fontset =
        pango_font_map_load_fontset(map, context, description, pango_language_from_string("zh-cn"));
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

Face faceFor(const Font& font, char32_t c) {
    return faceFor(gfx::pangofonts::describe(font).get(), c);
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

// The signs the Chinese and Latin families lack come from the symbol family, in every weight, and nothing
// those families draw moves to it: widths, and so the lines and pages cut by them, stay as they were.
TEST(PangoFontsTest, OnlyWhatTheOtherFamiliesLackComesFromTheSymbolFamily) {
    const Font fonts[] = {Font::systemFont(17), Font::boldSystemFont(17), Font::italicSystemFont(17),
                          Font::fontWithNameSize("Helvetica", 15),
                          Font::fontWithNameSize("Times New Roman", 15)};
    for (const Font& font : fonts) {
        SCOPED_TRACE(font.family() + (font.isBold() ? " bold" : "") + (font.isItalic() ? " italic" : ""));
        for (char32_t sign : {U'\u232B', U'\u270E'}) EXPECT_EQ(faceFor(font, sign).family, "DejaVu Sans");
        for (char32_t c : {U'量', U'\u3400', U'W', U'7', U'…', U'“', U'”', U'《', U'》', U'×', U'·', U'—',
                           U'￥', U'↑', U'›', U'é'})
            EXPECT_NE(faceFor(font, c).family, "DejaVu Sans") << "U+" << std::hex << unsigned(c);
    }
}

// A family named alone, as Pango names a font when it reads that font's own metrics, falls back for Chinese
// as the app's fonts do; the set's own order for the language would load a CJK face that nothing draws with.
TEST(PangoFontsTest, AFamilyNamedAloneFallsBackToTheAppsOwnChoiceForChinese) {
    const struct {
        const char* description;
        const char* family;
        bool bold;
    } cases[] = {
        {"Liberation Sans 14px", Font::systemFamily(), false},
        {"Liberation Serif 15px", Font::systemFamily(), false},
        {"Liberation Sans Bold 15px", Font::cjkFamily(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        PangoFontDescription* description = pango_font_description_from_string(c.description);
        const Face face = faceFor(description, U'量');
        pango_font_description_free(description);
        EXPECT_EQ(face.family, c.family);
        EXPECT_EQ(face.bold, c.bold);
    }
}

// The families the app's fonts name, and the monospaced one that draws the code of a missing character.
TEST(PangoFontsTest, TheFontMapHoldsOnlyTheAppsOwnFamilies) {
    const FontMap map(gfx::pangofonts::newFontMap());
    const std::set<std::string> families = familiesOf(map.get());
    const std::set<std::string> own = {Font::systemFamily(), "WenQuanYi Micro Hei Mono", Font::cjkFamily(),
                                       "Liberation Sans",    "Liberation Serif",         "DejaVu Sans"};
    EXPECT_EQ(families, own);
}

// A font configuration of the machine that maps every family onto one face changes no width the measurer
// gives and no pixel a canvas draws: the app's fonts come from its own configuration.
TEST(PangoFontsTest, WhatTheMachinesFontConfigurationSaysChangesNoWidthOrPixel) {
    const std::u16string sample = u"量W\u00e9\u05d0\u001b";
    const std::vector<Font> fonts = {Font::systemFont(17), Font::boldSystemFont(17),
                                     Font::fontWithNameSize("Times New Roman", 15)};
    auto widths = [&] {
        gfx::PangoTextMeasurer measurer;
        std::vector<double> out;
        for (const Font& font : fonts)
            for (char16_t c : sample) out.push_back(measurer.widthOfCharacter(c, font));
        return out;
    };
    auto pixels = [&] {
        gfx::Surface surface(120, 30);
        surface.canvas().drawString(std::u16string_view(u"量W读"), {4, 4}, fonts[0],
                                    gfx::Color::blackColor());
        return surface.pngData();
    };
    const std::vector<double> ownWidths = widths();
    const std::string ownPixels = pixels();

    FcConfig* const previous = FcConfigGetCurrent();
    FcConfigReference(previous);
    FcConfig* other = FcConfigCreate();
    const char* everyFamilyIsSerif = R"(<?xml version="1.0"?><fontconfig><match>
        <edit name="family" mode="assign_replace" binding="strong"><string>Liberation Serif</string></edit>
        </match></fontconfig>)";
    ASSERT_TRUE(
        FcConfigParseAndLoadFromMemory(other, reinterpret_cast<const FcChar8*>(everyFamilyIsSerif), FcTrue));
    ASSERT_TRUE(FcConfigAppFontAddFile(
        other, reinterpret_cast<const FcChar8*>(
                   "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf")));
    ASSERT_TRUE(FcConfigSetCurrent(other));
    // On a thread of its own, which has no font map yet that the earlier drawing set up.
    std::vector<double> otherWidths;
    std::string otherPixels;
    std::thread([&] {
        otherWidths = widths();
        otherPixels = pixels();
    }).join();
    FcConfigSetCurrent(previous);
    FcConfigDestroy(previous);
    FcConfigDestroy(other);

    EXPECT_EQ(otherWidths, ownWidths);
    EXPECT_TRUE(otherPixels == ownPixels) << "the canvas drew with the machine's configuration";
}

// A file of the set that is absent, from its folder or with its folder, is said and left out; the rest
// of the set draws. With none of its files the app has no configuration of its own. (The folders are ones
// the font library need not scan: one it keeps a cache for, one that does not exist.)
TEST(PangoFontsTest, AFileThatIsMissingLeavesTheRestOfTheSet) {
    const std::string system = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    const std::string absent = "/usr/share/fonts/truetype/wqy/absent.ttf";
    const std::string nowhere = "/nonexistent-folia-fonts/absent.ttf";
    std::vector<std::string> missing;
    gfx::pangofonts::Config config = gfx::pangofonts::makeConfig({absent, system, nowhere}, &missing);
    ASSERT_TRUE(config);
    EXPECT_EQ(missing, (std::vector<std::string>{absent, nowhere}));
    const FontMap map(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), config.get());
    EXPECT_EQ(familiesOf(map.get()),
              (std::set<std::string>{Font::systemFamily(), "WenQuanYi Micro Hei Mono"}));

    missing.clear();
    EXPECT_FALSE(gfx::pangofonts::makeConfig({absent, nowhere}, &missing));
    EXPECT_EQ(missing.size(), 2u);
}

}  // namespace
