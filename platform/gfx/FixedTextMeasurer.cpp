/*
 * Derives each advance from the point size and character class alone; family, weight and slant
 * play no part.
 */
#include "gfx/FixedTextMeasurer.h"

#include "gfx/Unicode.h"

namespace gfx {

double FixedTextMeasurer::measureCharacter(char32_t character, const Font& font) {
    return font.pointSize() * (unicode::isCJK(character) ? cjkEm_ : otherEm_);
}

}  // namespace gfx
