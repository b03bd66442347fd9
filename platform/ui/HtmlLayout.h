#pragma once
// The web view's page laid out within a width: text flows into lines (breaking at spaces and between CJK
// characters as Chinese text breaks: a closing mark never begins a line and an opening mark never ends
// one, so a mark that would takes its neighbour along to the next line, unless the two would not fit on
// any line), headings are bigger
// and bold, links blue and underlined, images stand alone on their line scaled down to the width; <i> and
// <em> are drawn in the italic face. A frame is a bordered box with its content inside, or a link to its
// address while it has none; a form's text input is a box (the web view puts a text field on it) and its
// submit button a grey button. Fragments are in page coordinates with the page's top-left at 0, 0.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Canvas.h"
#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "ui/HtmlDocument.h"

namespace ui {

enum class HtmlFragmentKind { Text, Image, Rule, FrameBox, Field, Button };

struct HtmlFragment {
    HtmlFragmentKind kind = HtmlFragmentKind::Text;
    gfx::Rect frame;
    std::u16string text;
    gfx::Font font;
    gfx::Color color = gfx::Color::blackColor();
    double ascender = 0;
    bool underline = false;
    std::string href;     // absolute address of the link this fragment belongs to
    std::string src;      // image address
    size_t block = 0;     // the document block it comes from
    int frameIndex = -1;  // the frame whose content it shows; -1 for the page's own
};

class HtmlLayout {
public:
    // Natural size of a loaded image, or nothing while it is not there.
    using ImageSize = std::function<std::optional<gfx::Size>(const std::string& src)>;

    static constexpr double kMargin = 8;
    static constexpr double kBodyFontSize = 16;
    static constexpr double kIndent = 24;
    static constexpr double kControlHeight = 30;
    static constexpr double kFieldWidth = 240;
    static gfx::Color linkColor() { return gfx::Color::rgba(0, 0, 0.93); }

    HtmlLayout() = default;
    static HtmlLayout layout(const HtmlDocument& doc, double width, const ImageSize& imageSize = {});

    const std::vector<HtmlFragment>& fragments() const { return fragments_; }
    // Height of the whole page, bottom margin included.
    double height() const { return height_; }
    // The address of the link drawn at p (page coordinates); empty when p is on no link.
    std::string linkAtPoint(gfx::Point p) const;
    // The link, button or field fragment at p; nullptr when none.
    const HtmlFragment* fragmentAtPoint(gfx::Point p) const;
    // Top of the first fragment of a block, for scrolling to an anchor.
    std::optional<double> topOfBlock(size_t block) const;
    // Text fragments and rules intersecting `visible`; images through `image`. Answers how many
    // fragments it drew.
    size_t draw(gfx::Canvas& canvas, const gfx::Rect& visible,
                const std::function<std::shared_ptr<gfx::Image>(const std::string& src)>& image) const;

private:
    std::vector<HtmlFragment> fragments_;
    double height_ = 0;
};

}  // namespace ui
