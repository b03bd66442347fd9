/*
 * Builds ready-made labels, image views, a back button and a star rating, and makes stretchable
 * images. The richer builders call the plain label and image view builders and then add a tag, a
 * font rule or a position, so a change in a plain one reaches all that build on it. Nothing is
 * kept between calls: each view is new and belongs to the caller, who adds it to a tree.
 */
#include <cmath>
#include <cstdio>

#include "device/Device.h"
#include "foundation/TextValue.h"
#include "gfx/Image.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "util/Utils.h"

std::shared_ptr<gfx::Image> Utils::stretchImageWithLeftCapWidthTopCapHeightCapInsetsResizingMode(
    const std::shared_ptr<gfx::Image>& image, int leftCapWidth, int topCapHeight, gfx::EdgeInsets capInsets,
    int resizingMode) {
    if (!image) return nullptr;
    // The version text is read as a number, so "5.1" becomes 5.1 and takes the middle branch.
    const double version = fnd::floatValue(dev::Device::current().systemVersion());
    if (version >= 6) {
        // The mode counts only in this branch, and a value other than 1 tiles.
        return image->resizableImageWithCapInsets(
            capInsets, resizingMode == 1 ? gfx::ImageResizingMode::Stretch : gfx::ImageResizingMode::Tile);
    }
    if (version >= 5) return image->resizableImageWithCapInsets(capInsets);
    // Here the caps decide and the insets are ignored, so callers pass both to cover the version
    // ranges.
    return image->stretchableImageWithLeftCapWidthTopCapHeight(leftCapWidth, topCapHeight);
}

std::shared_ptr<ui::Label>
Utils::getTagLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColor(
    gfx::Rect frame, const gfx::Font& font, gfx::Color textColor, gfx::TextAlignment alignment,
    const std::string& text, int tag, gfx::Color backgroundColor) {
    // The tag is the only addition to the plain label, whose look is set in one place.
    auto label = getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        frame, font, textColor, alignment, text, backgroundColor);
    label->setTag(tag);
    return label;
}

std::shared_ptr<ui::Label> Utils::getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
    gfx::Rect frame, const gfx::Font& font, gfx::Color textColor, gfx::TextAlignment alignment,
    const std::string& text, gfx::Color backgroundColor) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(textColor);
    label->setTextAlignment(alignment);
    label->setText(text);
    label->setBackgroundColor(backgroundColor);
    return label;
}

std::shared_ptr<ui::ImageView> Utils::getTagImageViewWithImageBackgroundColorImgViewtag(
    gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor, int tag) {
    auto view = getNoTagViewWithImageBackgroundColor(frame, image, backgroundColor);
    view->setTag(tag);
    return view;
}

std::shared_ptr<ui::ImageView> Utils::getNoTagViewWithImageBackgroundColor(
    gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setBackgroundColor(backgroundColor);
    // A null image is handed on as it is; the view still has its frame and background.
    view->setImage(image);
    return view;
}

// Of the two stretched-image builders, this is the one that sets the tag; it leaves the stretching
// to the other.
std::shared_ptr<ui::ImageView>
Utils::getNoTagStrechImageViewWithImageBackgroundColorImgViewtagLeftCapWidthTopCapHeight(
    gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor, int tag,
    int leftCapWidth, int topCapHeight) {
    auto view = getTagStrechImageViewWithImageBackgroundColorLeftCapWidthTopCapHeight(
        frame, image, backgroundColor, leftCapWidth, topCapHeight);
    view->setTag(tag);
    return view;
}

// Sets no tag. It uses the caps whatever the system version, unlike the version-dependent stretch
// function above.
std::shared_ptr<ui::ImageView> Utils::getTagStrechImageViewWithImageBackgroundColorLeftCapWidthTopCapHeight(
    gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor, int leftCapWidth,
    int topCapHeight) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setBackgroundColor(backgroundColor);
    // The image is tested first because the stretch is a call on it; a null image gives a view
    // without a picture.
    view->setImage(image ? image->stretchableImageWithLeftCapWidthTopCapHeight(leftCapWidth, topCapHeight)
                         : nullptr);
    return view;
}

std::shared_ptr<ui::Label> Utils::superTitleViewTextColorTitleNameTextFont(gfx::Rect frame,
                                                                           gfx::Color textColor,
                                                                           const std::string& title,
                                                                           double fontSize) {
    return getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        frame, gfx::Font::systemFont(fontSize), textColor, gfx::TextAlignment::Center, title,
        gfx::Color::clear());
}

std::shared_ptr<ui::View> Utils::creatPopularityStarYThePopularityTheTagStarWidthStarHeightStarCountStar_star(
    const void*, int x, int y, const std::optional<std::string>& popularity, int tag, int starWidth,
    int starHeight, int starCount, int gap) {
    // There is one gap fewer than there are stars: 5 stars of 12 with a gap of 3 take 60 + 12 =
    // 72.
    const double width = starCount * starWidth + (starCount - 1) * gap;
    auto view = ui::make<ui::View>(gfx::Rect{double(x), double(y), width, double(starHeight)});
    view->setBackgroundColor(gfx::Color::clear());
    view->setTag(tag);

    // An absent rating counts as 0, which gives empty stars and the text "0.0".
    const double rating = popularity ? fnd::floatValue(*popularity) : 0;
    // Rounds to whole half stars, halves going up: 7.3 gives 7 and 7.5 gives 8.
    const int rounded = static_cast<int>(std::floor(rating + 0.5));
    // Counts the stars that are at least half filled. For 7 it is (7 + 1) / 2 = 4, the fourth
    // being the half star; for 8 it is 4, all full.
    const int full = (rounded + rounded % 2) / 2;
    const bool odd = rounded % 2 != 0;
    for (int i = 0; i < starCount; ++i) {
        // Starts as empty and is replaced when the star is reached by the rating. With 7 and five
        // stars, indexes 0 to 2 are full, 3 is half and 4 stays empty. A rating too high for the
        // row just fills it, as the loop stops at starCount.
        const char* name = "new1-2.png";
        if (!odd && i < full) name = "new1-1.png";
        if (odd && i < full - 1) name = "new1-1.png";
        if (odd && i == full - 1) name = "new1-3.png";
        view->addSubview(getNoTagViewWithImageBackgroundColor(
            gfx::Rect{double(i * (starWidth + gap)), 0, double(starWidth), double(starHeight)},
            gfx::Image::named(name), gfx::Color::clear()));
    }

    char text[32];
    // Prints the rating itself, not the rounded half stars, so 7.3 reads "7.3" beside three and a
    // half stars. snprintf cuts a longer text to fit the buffer.
    std::snprintf(text, sizeof text, "%.1f", rating);
    // The label starts 5 points past the right edge of the view, whose width covers the stars
    // alone. Clipping the view to its bounds would hide the number, and a layout must leave 35
    // points more on the right.
    view->addSubview(getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        gfx::Rect{width + 5, 0, 30, double(starHeight)}, gfx::Font::systemFont(13),
        gfx::Color::rgba(1.0, 0.506, 0), gfx::TextAlignment::Left, text, gfx::Color::clear()));
    return view;
}

std::shared_ptr<ui::Label> Utils::getCountLabelWithRectTextFontTextColorTextAlignmentText(
    gfx::Rect frame, const gfx::Font& font, gfx::Color textColor, gfx::TextAlignment alignment,
    const std::string& text) {
    auto label = getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        frame, font, textColor, alignment, text, gfx::Color::clear());
    // The minimum size on the next line has a meaning only with this shrinking on, so the two
    // belong together.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(kSmallestCountFont);
    return label;
}

std::shared_ptr<ui::Button> Utils::BackBtn(const gfx::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    auto image = gfx::Image::named("back_2.3.png");
    button->setBackgroundImageForState(image, ui::ControlState::Normal);
    // The same picture serves both states, so selecting the button does not change its background.
    button->setBackgroundImageForState(image, ui::ControlState::Selected);
    button->setAccessibilityLabel("back");
    // No title is set here; the font is ready for one the caller may add.
    button->titleLabel()->setFont(gfx::Font::systemFont(14));
    return button;
}
