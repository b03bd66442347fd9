// Faces opened from a font file read it as their glyphs are loaded instead of mapping it whole: the same
// glyphs as a face over the file's bytes, a clear error for a file that is not a whole font, and the faces
// the drawing library opens for the app's text read the same way.
#include <cairo-ft.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/Font.h"
#include "gfx/FontFileReading.h"
#include "gfx/PangoFonts.h"

namespace {

// Both paths name collection files, and face index 0 takes the first face of each.
const char* const kSystemFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const kBoldFontFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

// FreeType's library object has to outlive the faces opened from it. Destroying it also discards
// faces still open, which covers a test that an assertion ends early.
struct Library {
    FT_Library ft = nullptr;
    Library() { FT_Init_FreeType(&ft); }
    ~Library() { FT_Done_FreeType(ft); }
};

// A file that cannot be opened gives an empty string, because the two iterators are equal at once;
// callers that need the data check for that.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a glyph's outline is, to compare two faces by.
std::string outlineOf(FT_Face face, char32_t c) {
    // The size is set before loading because the outline is scaled to it. A failure becomes text
    // in the result, so a face that fails where the other succeeds compares unequal.
    if (FT_Set_Pixel_Sizes(face, 0, 36) != 0) return "no size";
    if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) != 0) return "no glyph";
    // The outline belongs to the face's glyph slot and the next load overwrites it, so its numbers
    // are copied into a string.
    const FT_Outline& o = face->glyph->outline;
    std::string out = std::to_string(face->glyph->advance.x) + ":" + std::to_string(o.n_points) + ":";
    for (int k = 0; k < o.n_points; ++k)
        out += std::to_string(o.points[k].x) + "," + std::to_string(o.points[k].y) + " ";
    return out;
}

TEST(FontFileReadingTest, AFaceReadFromItsFileHasTheGlyphsOfTheFileItself) {
    ASSERT_TRUE(gfx::fontfiles::facesAreRead());
    Library library;
    for (const char* file : {kSystemFontFile, kBoldFontFile}) {
        SCOPED_TRACE(file);
        // FT_New_Memory_Face keeps a pointer to this buffer and does not copy it, so the string
        // must stay alive and unchanged until the face is closed.
        const std::string bytes = bytesOf(file);
        ASSERT_FALSE(bytes.empty());
        FT_Face read = nullptr, inMemory = nullptr;
        ASSERT_EQ(FT_New_Face(library.ft, file, 0, &read), 0);
        ASSERT_EQ(FT_New_Memory_Face(library.ft, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &inMemory),
                  0);
        // A FreeType stream with no read callback has its whole content in memory; a callback
        // means that bytes are fetched on request.
        EXPECT_NE(read->stream->read, nullptr) << "the file is mapped or loaded whole";
        EXPECT_EQ(read->num_faces, inMemory->num_faces);
        EXPECT_EQ(read->num_glyphs, inMemory->num_glyphs);
        for (char32_t c : {U'量', U'瞳', U'A', U'。'}) EXPECT_EQ(outlineOf(read, c), outlineOf(inMemory, c));
        FT_Done_Face(read);
        FT_Done_Face(inMemory);
    }
}

TEST(FontFileReadingTest, AFileThatIsNotAWholeFontIsRefused) {
    // mkdtemp writes the folder's real name over the six X's, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/folia-font-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string font = bytesOf(kSystemFontFile);
    // In a collection, 12 bytes hold the tag, the version and the number of fonts, but no offset
    // to a font. The 4096-byte cut goes further in, yet the end of the file is still gone.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.ttf", ""},
        {"text.ttf", "not a font at all\n"},
        {"header.ttc", font.substr(0, 12)},
        {"cut.ttc", font.substr(0, 4096)},
    };
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before FreeType opens it.
    for (const auto& f : files) std::ofstream(folder / f.name, std::ios::binary) << f.bytes;
    Library library;
    std::vector<std::filesystem::path> paths = {folder / "absent.ttf", folder};
    for (const auto& f : files) paths.push_back(folder / f.name);
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        // Starting from a value that is not null shows that a failed open itself sets the face to
        // null; the value is never dereferenced.
        FT_Face face = reinterpret_cast<FT_Face>(1);
        EXPECT_NE(FT_New_Face(library.ft, path.c_str(), 0, &face), 0);
        EXPECT_EQ(face, nullptr);
    }
    std::filesystem::remove_all(folder);
}

// The drawing library opens its own faces for the text it draws; they read the file too.
TEST(FontFileReadingTest, TheFacesTextIsDrawnWithReadTheirFiles) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 60);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = pango_font_map_create_context(gfx::pangofonts::fontMap());
    gfx::pangofonts::configure(context);
    pango_cairo_update_context(cr, context);
    for (const gfx::Font& font : {gfx::Font::systemFont(18), gfx::Font::boldSystemFont(17)}) {
        PangoLayout* layout = pango_layout_new(context);
        // Pango copies the description, so the temporary that owns it may go at the end of this
        // statement.
        pango_layout_set_font_description(layout, gfx::pangofonts::describe(font).get());
        pango_layout_set_text(layout, "阅读量", -1);
        pango_cairo_show_layout(cr, layout);
        // The line and its runs belong to the layout: they are not freed here and are used before
        // the layout is released.
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        ASSERT_TRUE(line && line->runs);
        const auto* run = static_cast<PangoLayoutRun*>(line->runs->data);
        cairo_scaled_font_t* scaled =
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
        ASSERT_NE(scaled, nullptr);
        // The face stays cairo's own, so it is unlocked and not closed. The lock must be released
        // before the scaled font is used for drawing again.
        FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(face->stream->read, nullptr) << font.family() << (font.isBold() ? " bold" : "");
        cairo_ft_scaled_font_unlock_face(scaled);
        g_object_unref(layout);
    }
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
