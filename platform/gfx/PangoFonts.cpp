#include "gfx/PangoFonts.h"

#include <pango/pangofc-fontmap.h>

#include <set>
#include <string>

#include "foundation/Log.h"
#include "foundation/XmlText.h"
#include "gfx/FontFileReading.h"

namespace gfx::pangofonts {

namespace {

// The rules of the app's configuration. Of the faces in its files only the families its fonts name are
// taken (a file of several faces holds regional and monospaced ones that nothing draws with). The face that
// draws the code of a character no font of the set has ("monospace" is what Pango asks for) is the system
// family's monospaced one. A face without a slanted or a bold version is slanted or emboldened when one is
// asked for, as the font library makes them. A family named alone (as Pango names a font when it reads
// the font's own metrics) falls back as the app's fonts do: to the system family, and for bold to the CJK
// family first; otherwise the set's order for Chinese would bring in a whole CJK face that draws nothing.
// Last of all comes the symbol family, for the signs the others lack (the keyboard's backspace, the
// write buttons' pencil): it never draws a character that the Chinese and Latin families have.
constexpr const char* kRules = R"(
  <selectfont>
    <acceptfont>
      <pattern><patelt name="family"><string>WenQuanYi Micro Hei</string></patelt></pattern>
      <pattern><patelt name="family"><string>WenQuanYi Micro Hei Mono</string></patelt></pattern>
      <pattern><patelt name="family"><string>Noto Sans CJK SC</string></patelt></pattern>
      <pattern><patelt name="family"><string>Liberation Sans</string></patelt></pattern>
      <pattern><patelt name="family"><string>Liberation Serif</string></patelt></pattern>
      <pattern><patelt name="family"><string>DejaVu Sans</string></patelt></pattern>
    </acceptfont>
    <rejectfont><pattern></pattern></rejectfont>
  </selectfont>
  <alias binding="same"><family>monospace</family><prefer><family>WenQuanYi Micro Hei Mono</family></prefer></alias>
  <match target="pattern">
    <test name="weight" compare="less"><const>bold</const></test>
    <edit name="family" mode="append_last" binding="weak"><string>WenQuanYi Micro Hei</string><string>Noto Sans CJK SC</string><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="family" mode="append_last" binding="weak"><string>Noto Sans CJK SC</string><string>WenQuanYi Micro Hei</string><string>DejaVu Sans</string></edit>
  </match>
  <match target="font">
    <test name="slant"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
)";

// The files the configuration's fonts come from.
std::set<std::string> filesOfFonts(FcConfig* config) {
    std::set<std::string> files;
    if (const FcFontSet* set = FcConfigGetFonts(config, FcSetApplication)) {
        for (int k = 0; k < set->nfont; ++k) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[k], FC_FILE, 0, &file) == FcResultMatch && file)
                files.insert(reinterpret_cast<const char*>(file));
        }
    }
    return files;
}

// The app's configuration, made once for the process and kept for its life; null when none of its
// files can be read. It is also made the process's current one before any font map exists: a font map
// loads the current configuration on a thread of its own when it is made, and the system's (every
// installed font's cache, however many the machine has) would be loaded for nothing.
FcConfig* appConfig() {
    static FcConfig* const config = [] {
        std::vector<std::string> missing;
        Config made = makeConfig(fontFiles(), &missing);
        for (const std::string& file : missing)
            fnd::Log::warning(
                "fonts: %s cannot be read; what it would draw falls back to the app's other fonts",
                file.c_str());
        if (!made) {
            fnd::Log::warning("fonts: none of the app's font files can be read; drawing with the system's");
            return static_cast<FcConfig*>(nullptr);
        }
        FcConfigSetCurrent(made.get());
        if (!fontfiles::facesAreRead())
            fnd::Log::warning(
                "fonts: font files are mapped whole; every page a glyph touches stays resident");
        return made.release();
    }();
    return config;
}

}  // namespace

const std::vector<std::string>& fontFiles() {
    static const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    };
    return files;
}

Config makeConfig(const std::vector<std::string>& files, std::vector<std::string>* missing) {
    Config config(FcConfigCreate());
    if (!config) return nullptr;
    // The folders of the files are added whole, so that the font caches the system keeps for them are
    // read instead of every file being opened and scanned; only the files named are taken from them.
    // (The paths are the app's own: none holds a '*' or '?', which would widen what is taken.)
    std::string xml =
        "<?xml version=\"1.0\"?><fontconfig>"
        "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>"
        "<selectfont><acceptfont>";
    std::set<std::string> folders;
    for (const std::string& file : files) {
        xml += "<glob>" + fnd::xmlEscaped(file) + "</glob>";
        if (const size_t slash = file.rfind('/'); slash != std::string::npos && slash > 0)
            folders.insert(file.substr(0, slash));
    }
    xml += "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont>";
    xml += kRules;
    xml += "</fontconfig>";
    if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse))
        fnd::Log::warning("fonts: the rules of the app's font configuration were refused");
    for (const std::string& folder : folders)
        FcConfigAppFontAddDir(config.get(), reinterpret_cast<const FcChar8*>(folder.c_str()));
    // A file counts when it gave the set a face: one that is absent, unreadable or not a font is missing.
    const std::set<std::string> used = filesOfFonts(config.get());
    if (missing)
        for (const std::string& file : files)
            if (!used.count(file)) missing->push_back(file);
    if (used.empty()) return nullptr;
    return config;
}

PangoFontMap* newFontMap() {
    FcConfig* config = appConfig();
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map == nullptr) map = pango_cairo_font_map_new();
    if (config && PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

PangoFontMap* fontMap() {
    struct Held {
        PangoFontMap* map = newFontMap();
        ~Held() { g_object_unref(map); }
    };
    thread_local Held held;
    return held.map;
}

Description describe(const Font& font) {
    Description d(pango_font_description_new());
    // Bold CJK comes from a family with a real bold face: the system family has none, and the bold the
    // font library makes from the upright face fills dense characters into blocks. Characters the
    // system family lacks come from the CJK family in either weight.
    std::string families = font.family();
    const std::string system = Font::systemFamily(), cjk = Font::cjkFamily();
    if (font.isBold()) {
        families = families == system ? cjk + "," + system : families + "," + cjk + "," + system;
    } else {
        if (families != system) families += "," + system;
        families += "," + cjk;
    }
    pango_font_description_set_family(d.get(), families.c_str());
    pango_font_description_set_absolute_size(d.get(), font.pointSize() * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

void configure(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    static PangoLanguage* chinese = pango_language_from_string("zh-cn");
    pango_context_set_language(context, chinese);
}

PangoAttrList* layoutAttributes() {
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_font_features_new("kern 0, liga 0, clig 0, locl 0"));
    return list;
}

}  // namespace gfx::pangofonts
