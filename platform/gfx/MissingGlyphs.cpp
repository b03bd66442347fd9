/*
 * Gathers the characters that a Pango layout could only show as boxes and words them for a
 * message. noteLayout reads them from the laid-out runs into one mutex-guarded map, take moves the
 * map's entries out in code point order, and describe formats such a list without touching the
 * map. Counts and first texts therefore start afresh after each take.
 */
#include "gfx/MissingGlyphs.h"

#include <pango/pango.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "gfx/Unicode.h"

namespace gfx::missingglyphs {

namespace {

struct Record {
    std::mutex mutex;
    std::map<char32_t, MissingGlyph> missing;
};

Record& record() {
    static Record* const r = new Record;  // drawn to until the process ends, by any thread
    return *r;
}

// A text quoted for a message, cut short when long.
std::string quoted(std::string_view utf8) {
    constexpr size_t kLongest = 24;
    std::u16string units = unicode::utf16(utf8);
    const bool cut = units.size() > kLongest;
    if (cut) {
        // A cut must not split a surrogate pair: when unit 24 is the low half, its high half at 23
        // is dropped too, leaving 23 units.
        size_t end = kLongest;
        if (unicode::isLowSurrogate(units[end])) --end;
        units.resize(end);
    }
    return "\"" + unicode::utf8(units) + (cut ? "…\"" : "\"");
}

}  // namespace

void noteLayout(PangoLayout* layout, std::string_view utf8) {
    if (pango_layout_get_unknown_glyphs_count(layout) == 0) return;
    // Collected before locking, so the mutex is held for the map update only; a character boxed
    // twice in the layout is listed, and counted, twice.
    std::vector<char32_t> found;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next) {
            const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(r->data)->glyphs;
            for (int g = 0; g < glyphs->num_glyphs; ++g) {
                const PangoGlyph glyph = glyphs->glyphs[g].glyph;
                // The box of a character carries the character itself under the flag.
                if (glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                    found.push_back(char32_t(glyph & ~PANGO_GLYPH_UNKNOWN_FLAG));
            }
        }
    }
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (char32_t c : found) {
        // A new entry starts with times 0, so only the first sighting stores the character and its
        // text.
        MissingGlyph& m = r.missing[c];
        if (m.times++ == 0) {
            m.character = c;
            m.firstText.assign(utf8);
        }
    }
}

std::vector<MissingGlyph> take() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<MissingGlyph> out;
    out.reserve(r.missing.size());
    for (auto& [character, m] : r.missing) out.push_back(std::move(m));
    // Cleared under the same lock as the move, so no note from another thread is lost between
    // them.
    r.missing.clear();
    return out;
}

std::string describe(const std::vector<MissingGlyph>& missing) {
    std::string out;
    for (const MissingGlyph& m : missing) {
        // Room for "U+", up to eight hex digits and the ending NUL.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(m.character));
        if (!out.empty()) out += ", ";
        out += code;
        out += ' ';
        unicode::appendUtf8(out, m.character);
        out += " (" + std::to_string(m.times) + (m.times == 1 ? " time" : " times") + ", first in " +
               quoted(m.firstText) + ")";
    }
    return out;
}

}  // namespace gfx::missingglyphs
