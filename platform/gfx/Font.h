#pragma once
// A font as the screens name it: a family, a size in points, a weight and a slant. Fonts are small values;
// metrics come from the text measurer in force, so measuring and drawing agree.
#include <string>
#include <string_view>

namespace gfx {

class Font {
public:
    // The system font at the framework's default label size.
    Font();

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    // The system font slanted. The system family has no italic face of its own, so the font library
    // slants the upright one (as it makes bold), for Latin and CJK alike.
    static Font italicSystemFont(double size);
    // "Arial" and "Helvetica" map to Liberation Sans, "Times New Roman" to Liberation Serif (a "-Bold"
    // or "-BoldMT" suffix gives the bold face); any other name is the system font.
    static Font fontWithNameSize(std::string_view name, double size);
    static double systemFontSize() { return 17; }
    static const char* systemFamily() { return "WenQuanYi Micro Hei"; }
    // The CJK family with a real bold face (Debian fonts-noto-cjk): bold text's CJK comes from it, and
    // so do characters the system family does not have.
    static const char* cjkFamily() { return "Noto Sans CJK SC"; }

    const std::string& family() const { return family_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    Font fontWithSize(double size) const;
    // The same family and size with the weight and slant given.
    Font fontWithTraits(bool bold, bool italic) const;
    bool operator==(const Font&) const = default;

    // From the shared text measurer: distance between baselines, ascender (positive) and descender
    // (negative, below the baseline).
    double lineHeight() const;
    double ascender() const;
    double descender() const;

private:
    Font(std::string family, double size, bool bold, bool italic = false);

    std::string family_;
    double size_ = 17;
    bool bold_ = false;
    bool italic_ = false;
};

}  // namespace gfx
