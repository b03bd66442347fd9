#include "gfx/PangoFonts.h"

#include <string>

namespace gfx::pangofonts {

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
