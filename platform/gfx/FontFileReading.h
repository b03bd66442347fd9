#pragma once
// Font files read as glyphs are needed rather than mapped whole. The program defines FT_New_Face, which
// the libraries that open faces by file name call ahead of the font library's own: it opens the face over
// a stream that reads the file with pread, so that what a face costs the process is the tables the font
// library keeps, not every page of the file its glyphs have touched.
#include <ft2build.h>
#include FT_FREETYPE_H

namespace gfx::fontfiles {

// Whether the process opens faces through the reading stream (the program's FT_New_Face is the one the
// libraries bind to).
bool facesAreRead();

}  // namespace gfx::fontfiles
