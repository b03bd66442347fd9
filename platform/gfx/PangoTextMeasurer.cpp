#include "gfx/PangoTextMeasurer.h"

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "gfx/PangoFonts.h"
#include "gfx/Unicode.h"

namespace gfx {

struct PangoTextMeasurer::Impl {
    struct Metrics {
        Font font;
        double ascent, descent, height;
    };

    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    std::vector<Metrics> metrics;

    Impl() {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        pangofonts::configure(context);
        layout = pango_layout_new(context);
        PangoAttrList* attrs = pangofonts::layoutAttributes();
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    ~Impl() {
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    const Metrics& metricsOf(const Font& font) {
        for (auto& m : metrics)
            if (m.font == font) return m;
        auto desc = pangofonts::describe(font);
        PangoFontMetrics* fm =
            pango_context_get_metrics(context, desc.get(), pango_context_get_language(context));
        double ascent = pango_font_metrics_get_ascent(fm) / double(PANGO_SCALE);
        double descent = pango_font_metrics_get_descent(fm) / double(PANGO_SCALE);
        double height = pango_font_metrics_get_height(fm) / double(PANGO_SCALE);
        pango_font_metrics_unref(fm);
        if (height <= 0) height = ascent + descent;
        metrics.push_back({font, ascent, descent, height});
        return metrics.back();
    }
};

PangoTextMeasurer::PangoTextMeasurer() : impl_(std::make_unique<Impl>()) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

double PangoTextMeasurer::lineHeight(const Font& font) {
    return impl_->metricsOf(font).height;
}

double PangoTextMeasurer::ascender(const Font& font) {
    return impl_->metricsOf(font).ascent;
}

double PangoTextMeasurer::descender(const Font& font) {
    return -impl_->metricsOf(font).descent;
}

double PangoTextMeasurer::measureCharacter(char32_t character, const Font& font) {
    std::string text;
    unicode::appendUtf8(text, character);
    auto desc = pangofonts::describe(font);
    pango_layout_set_font_description(impl_->layout, desc.get());
    pango_layout_set_text(impl_->layout, text.data(), int(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(impl_->layout, nullptr, &logical);
    return logical.width / double(PANGO_SCALE);
}

}  // namespace gfx
