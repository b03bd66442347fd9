#pragma once
// Class-level helpers several subsystems share: the host of a role, the signature of the account
// calls, the member test, the phone and e-mail format tests and the machine test. Settings are read at
// each call. The view factories are in Utils+Views.cpp.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Text.h"

class ServiceBase;

namespace gfx {
class Image;
}
namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

class Utils {
public:
    Utils() = delete;

    // The host of a role (0-3) from the host list, or "".
    static std::string getDefaultPathOfIndex(int role);

    // A bound account: "mobile", else "email", is a non-empty setting.
    static bool isMember();
    // The machine identifier contains "iPhone".
    static bool isIPhone();
    // Digits only, or empty, or absent.
    static bool matchPhone(const std::optional<std::string>& text);
    // The address pattern the account server accepts, or empty, or absent. Letters in \w are Unicode
    // letters, as in the pattern's original regular-expression dialect.
    static bool matchEmail(const std::optional<std::string>& text);

    // Empty, or only white space of any script: spaces, tabs and line breaks, the no-break, ideographic
    // and typographic spaces and the line and paragraph separators. The one test of a blank text that
    // the screens share.
    static bool isBlank(const std::string& text);
    // The text without the white space isBlank looks for at either end: a field that refuses blank input
    // and keeps what it accepts trimmed refuses a text whose trimmed form is empty.
    static std::string trimmed(const std::string& text);

    // Signs an account request: adds the field `keyName` with MD5(key + t) and then `timeName` with t,
    // t being the current time in whole milliseconds since 1970.
    static void addParamForServiceKeyNameTimeNameAndKey(ServiceBase& service, const std::string& keyName,
                                                        const std::string& timeName, const std::string& key);

    // View factories: new views that the caller adds to its tree.
    // By the system version: 6 or more, resizable with the insets and the mode (0 tile, 1 stretch); 5 or
    // more, resizable with the insets; below 5, stretchable with the two caps.
    static std::shared_ptr<gfx::Image> stretchImageWithLeftCapWidthTopCapHeightCapInsetsResizingMode(
        const std::shared_ptr<gfx::Image>& image, int leftCapWidth, int topCapHeight,
        gfx::EdgeInsets capInsets, int resizingMode);
    static std::shared_ptr<ui::Label>
    getTagLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColor(
        gfx::Rect frame, const gfx::Font& font, gfx::Color textColor, gfx::TextAlignment alignment,
        const std::string& text, int tag, gfx::Color backgroundColor);
    static std::shared_ptr<ui::Label> getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        gfx::Rect frame, const gfx::Font& font, gfx::Color textColor, gfx::TextAlignment alignment,
        const std::string& text, gfx::Color backgroundColor);
    static std::shared_ptr<ui::ImageView> getTagImageViewWithImageBackgroundColorImgViewtag(
        gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor, int tag);
    static std::shared_ptr<ui::ImageView> getNoTagViewWithImageBackgroundColor(
        gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor);
    static std::shared_ptr<ui::ImageView>
    getNoTagStrechImageViewWithImageBackgroundColorImgViewtagLeftCapWidthTopCapHeight(
        gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor, int tag,
        int leftCapWidth, int topCapHeight);
    static std::shared_ptr<ui::ImageView>
    getTagStrechImageViewWithImageBackgroundColorLeftCapWidthTopCapHeight(
        gfx::Rect frame, const std::shared_ptr<gfx::Image>& image, gfx::Color backgroundColor,
        int leftCapWidth, int topCapHeight);
    // A centred title on a clear background in the system font of that size.
    static std::shared_ptr<ui::Label> superTitleViewTextColorTitleNameTextFont(gfx::Rect frame,
                                                                               gfx::Color textColor,
                                                                               const std::string& title,
                                                                               double fontSize);
    // A rating from 0 to 10 in half stars ("new1-1.png" full, "new1-3.png" half, "new1-2.png" empty) with
    // the rating written right of them; the first argument is ignored.
    static std::shared_ptr<ui::View>
    creatPopularityStarYThePopularityTheTagStarWidthStarHeightStarCountStar_star(
        const void* ignored, int x, int y, const std::optional<std::string>& popularity, int tag,
        int starWidth, int starHeight, int starCount, int gap);
    // The back button of pushed screens: a custom button in `frame` with the background "back_2.3.png"
    // (also when selected), a 14-point title font and the accessibility label "back".
    static std::shared_ptr<ui::Button> BackBtn(const gfx::Rect& frame = {10, 4.5, 26, 25});
    // The count of a book list's books on its badge: a clear one-line label whose font shrinks, down to
    // kSmallestCountFont points, until the count fits the frame, so that three or four digits stay on
    // the badge and clear of the "本" beside them.
    static constexpr double kSmallestCountFont = 8;
    static std::shared_ptr<ui::Label> getCountLabelWithRectTextFontTextColorTextAlignmentText(
        gfx::Rect frame, const gfx::Font& font, gfx::Color textColor, gfx::TextAlignment alignment,
        const std::string& text);
};
