#include "gfx/PangoTextMeasurer.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/PangoFonts.h"
#include "gfx/Unicode.h"

namespace gfx {

struct PangoTextMeasurer::Impl {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;

    Impl() {
        // The thread's font map, the one its canvases draw with: the faces, their tables and their
        // glyph data are loaded once for measuring and drawing alike (a map of its own would map every
        // font file again and keep a second copy of each face's shaping data).
        fontMap = pangofonts::fontMap();
        g_object_ref(fontMap);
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

    LineMetrics metricsOf(const Font& font) {
        double ascent = 0, descent = 0, height = 0;
        if (!faceMetrics(font, ascent, descent, height)) {
            auto desc = pangofonts::describe(font);
            PangoFontMetrics* fm =
                pango_context_get_metrics(context, desc.get(), pango_context_get_language(context));
            ascent = pango_font_metrics_get_ascent(fm) / double(PANGO_SCALE);
            descent = pango_font_metrics_get_descent(fm) / double(PANGO_SCALE);
            height = pango_font_metrics_get_height(fm) / double(PANGO_SCALE);
            pango_font_metrics_unref(fm);
        }
        if (height <= 0) height = ascent + descent;
        return {ascent, descent, height};
    }

    // The runs of `text` set in `font` over `attrs` (taken), each in one font.
    GList* itemize(std::string_view text, const Font& font, PangoAttrList* attrs) {
        auto desc = pangofonts::describe(font);
        pango_attr_list_insert_before(attrs, pango_attr_font_desc_new(desc.get()));
        GList* items = pango_itemize(context, text.data(), 0, int(text.size()), attrs, nullptr);
        pango_attr_list_unref(attrs);
        return items;
    }
    static void freeItems(GList* items) {
        g_list_free_full(items, [](gpointer item) { pango_item_free(static_cast<PangoItem*>(item)); });
    }

    // Keeps the fontset's first font and stops.
    static gboolean takeFirstFont(PangoFontset*, PangoFont* font, gpointer fonts) {
        static_cast<std::vector<PangoFont*>*>(fonts)->push_back(font);
        return TRUE;
    }

    // The line metrics the text library gives a font description, found the way it finds them (the
    // largest of the fontset's first font and the fonts its language's sample text is set in), but from
    // the faces' own extents: the library's metrics also measure an average character width by laying
    // out the sample text, which loads every glyph of it. False where a face carries a transform,
    // whose extents the library turns; the library's own metrics serve there.
    bool faceMetrics(const Font& font, double& ascent, double& descent, double& height) {
        auto desc = pangofonts::describe(font);
        PangoLanguage* language = pango_context_get_language(context);
        std::vector<PangoFont*> fonts;
        PangoFontset* fontset = pango_font_map_load_fontset(fontMap, context, desc.get(), language);
        if (!fontset) return false;
        pango_fontset_foreach(fontset, &takeFirstFont, &fonts);
        GList* items = itemize(pango_language_get_sample_string(language), font, pango_attr_list_new());
        for (GList* l = items; l; l = l->next) {
            auto* item = static_cast<PangoItem*>(l->data);
            if (item->analysis.font &&
                std::find(fonts.begin(), fonts.end(), item->analysis.font) == fonts.end())
                fonts.push_back(item->analysis.font);
        }
        bool usable = !fonts.empty();
        int a = 0, d = 0, h = 0;
        for (PangoFont* f : fonts) {
            FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(f));
            FcMatrix* matrix = nullptr;
            if (pattern && FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch) {
                usable = false;
                break;
            }
            hb_font_extents_t extents{};
            hb_font_get_extents_for_direction(pango_font_get_hb_font(f), HB_DIRECTION_LTR, &extents);
            a = std::max(a, int(extents.ascender));
            d = std::max(d, int(-extents.descender));
            h = std::max(h, int(extents.ascender - extents.descender + extents.line_gap));
        }
        freeItems(items);
        g_object_unref(fontset);
        if (!usable) return false;
        ascent = a / double(PANGO_SCALE);
        descent = d / double(PANGO_SCALE);
        height = h / double(PANGO_SCALE);
        return true;
    }
};

PangoTextMeasurer::PangoTextMeasurer() = default;

PangoTextMeasurer::~PangoTextMeasurer() = default;

PangoTextMeasurer::Impl& PangoTextMeasurer::impl() {
    // Made when something is first measured: a run whose measures were all kept from an earlier one
    // never loads the font set.
    if (!impl_) impl_ = std::make_unique<Impl>();
    return *impl_;
}

const TextMeasurer::LineMetrics* PangoTextMeasurer::metricsFound(const Font& font) const {
    for (const auto& [f, m] : metrics_)
        if (f == font) return &m;
    return nullptr;
}

const TextMeasurer::LineMetrics& PangoTextMeasurer::metricsOf(const Font& font) {
    if (const LineMetrics* found = metricsFound(font)) return *found;
    if (const LineMetrics* kept = keptMetrics(font)) {
        metrics_.emplace_back(font, *kept);
    } else {
        metrics_.emplace_back(font, impl().metricsOf(font));
        noteMeasured();
    }
    // The font's table lists it among the fonts measured, so that its metrics are kept with them.
    widthsOf(font);
    return metrics_.back().second;
}

bool PangoTextMeasurer::measuredMetrics(const Font& font, LineMetrics& metrics) const {
    const LineMetrics* found = metricsFound(font);
    if (found) metrics = *found;
    return found != nullptr;
}

std::string PangoTextMeasurer::keptKey() const {
    // Widths and metrics follow from the font files, the libraries that read and shape them, and the
    // program's own configuration and measuring: each is named by what changes when it does.
    std::string key = std::string("pango ") + pango_version_string() + " harfbuzz " + hb_version_string() +
                      " fontconfig " + std::to_string(FcGetVersion());
    auto identify = [&key](const std::string& file) {
        struct stat st {};
        key += "\n" + file;
        if (::stat(file.c_str(), &st) == 0)
            key += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
    };
    identify("/proc/self/exe");
    for (const std::string& file : pangofonts::fontFiles()) identify(file);
    return key;
}

double PangoTextMeasurer::lineHeight(const Font& font) {
    return metricsOf(font).height;
}

double PangoTextMeasurer::ascender(const Font& font) {
    return metricsOf(font).ascent;
}

double PangoTextMeasurer::descender(const Font& font) {
    return -metricsOf(font).descent;
}

double PangoTextMeasurer::measureCharacter(char32_t character, const Font& font) {
    std::string text;
    unicode::appendUtf8(text, character);
    auto desc = pangofonts::describe(font);
    pango_layout_set_font_description(impl().layout, desc.get());
    pango_layout_set_text(impl().layout, text.data(), int(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(impl().layout, nullptr, &logical);
    return logical.width / double(PANGO_SCALE);
}

namespace {

// Characters whose glyphs do not depend on their neighbours once kerning and ligatures are off: Latin,
// general punctuation (without the format characters), CJK. Any other (joining scripts, marks, format and
// control characters) is measured alone, as its width may change beside another character.
bool measuredTogether(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c >= 0xA0 && c <= 0x24F) return c != 0xAD;
    if (c >= 0x2010 && c <= 0x2027) return true;
    if (c >= 0x2030 && c <= 0x205E) return true;
    return unicode::isCJK(c) && !(c >= 0xFE00 && c <= 0xFE0F);
}

}  // namespace

void PangoTextMeasurer::measureCharacters(const std::vector<char32_t>& characters, const Font& font,
                                          std::vector<double>& widths) {
    widths.assign(characters.size(), 0);
    // The characters that allow it shaped together in one run of text (kerning and ligatures are off),
    // each one's width read from the glyphs of its cluster. A character that shares a cluster with
    // another is measured alone, as are all when a cluster does not begin at a character.
    std::string text;
    std::vector<size_t> index;  // the characters shaped together, in order
    std::vector<int> offsets;   // byte offset of each of them in text
    for (size_t k = 0; k < characters.size(); ++k) {
        if (!measuredTogether(characters[k])) {
            widths[k] = measureCharacter(characters[k], font);
            continue;
        }
        offsets.push_back(int(text.size()));
        unicode::appendUtf8(text, characters[k]);
        index.push_back(k);
    }
    if (index.size() < 2) {
        for (size_t k : index) widths[k] = measureCharacter(characters[k], font);
        return;
    }
    // Shaped, not laid out: the widths are the glyphs' advances, which shaping gives, while a layout
    // would also find every glyph's extents, loading each glyph of characters nobody may draw.
    GList* items = impl().itemize(text, font, pangofonts::layoutAttributes());
    const PangoShapeFlags flags = pango_context_get_round_glyph_positions(impl().context)
                                      ? PANGO_SHAPE_ROUND_POSITIONS
                                      : PANGO_SHAPE_NONE;
    std::vector<double> sums(index.size(), 0);
    std::vector<char> starts(index.size(), 0);  // the character begins a cluster of its own
    auto slot = [&](int offset) {
        return size_t(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    };
    bool whole = true;
    PangoGlyphString* glyphs = pango_glyph_string_new();
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<PangoItem*>(l->data);
        pango_shape_with_flags(text.data() + item->offset, item->length, text.data(), int(text.size()),
                               &item->analysis, glyphs, flags);
        for (int g = 0; g < glyphs->num_glyphs; ++g) {
            const int offset = item->offset + glyphs->log_clusters[g];
            const size_t at = slot(offset);
            if (at >= index.size() || offsets[at] != offset) {
                whole = false;
                continue;
            }
            starts[at] = 1;
            sums[at] += glyphs->glyphs[g].geometry.width / double(PANGO_SCALE);
        }
    }
    pango_glyph_string_free(glyphs);
    Impl::freeItems(items);
    for (size_t j = 0; j < index.size(); ++j) {
        // A character with no cluster of its own, and the one whose cluster took it, are measured alone.
        const bool alone = !whole || !starts[j] || (j + 1 < index.size() && !starts[j + 1]);
        widths[index[j]] = alone ? measureCharacter(characters[index[j]], font) : sums[j];
    }
}

}  // namespace gfx
