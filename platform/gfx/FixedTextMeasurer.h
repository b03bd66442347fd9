#pragma once
// Fixed advances for tests of layout arithmetic: a CJK character (any character from U+2E80 up, and
// the full-width forms) is cjkEm x size, any other character otherEm x size; line height is
// lineFactor x size, split 4:1 into ascender and descender.
#include "gfx/TextMeasurer.h"

namespace gfx {

class FixedTextMeasurer : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double cjkEm = 1.0, double otherEm = 0.5, double lineFactor = 1.2)
        : cjkEm_(cjkEm), otherEm_(otherEm), lineFactor_(lineFactor) {}

    double lineHeight(const Font& font) override { return font.pointSize() * lineFactor_; }
    double ascender(const Font& font) override { return font.pointSize() * lineFactor_ * 0.8; }
    double descender(const Font& font) override { return -font.pointSize() * lineFactor_ * 0.2; }

protected:
    double measureCharacter(char32_t character, const Font& font) override;

private:
    double cjkEm_, otherEm_, lineFactor_;
};

}  // namespace gfx
