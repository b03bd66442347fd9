#pragma once
// A push button: per-state title, title colour, title shadow colour, image and background image.
// A state without its own value uses the normal state's. The image and the title sit side by side,
// placed by the content alignment within the content rectangle (bounds less contentEdgeInsets), the
// image within that rectangle less imageEdgeInsets and the title within it less titleEdgeInsets.
// A disabled button looks disabled as on the phone: what it has no disabled-state value of its own for
// is drawn faded to kDisabledAlpha, its title colour always, its image and background image while
// adjustsImageWhenDisabled is on (the default). Highlighted, an image without a highlighted one of its
// own is drawn darker.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "gfx/Image.h"
#include "ui/Control.h"

namespace ui {

class ImageView;
class Label;

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    static constexpr double kDisabledAlpha = 0.45;

    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    explicit Button(const gfx::Rect& frame = {}, ButtonType type = ButtonType::Custom);
    void didMake() override;

    ButtonType buttonType() const { return type_; }

    void setTitleForState(const std::string& title, ControlState state);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColorForState(gfx::Color color, ControlState state);
    std::optional<gfx::Color> titleColorForState(ControlState state) const;
    void setTitleShadowColorForState(gfx::Color color, ControlState state);
    std::optional<gfx::Color> titleShadowColorForState(ControlState state) const;
    void setImageForState(std::shared_ptr<gfx::Image> image, ControlState state);
    std::shared_ptr<gfx::Image> imageForState(ControlState state) const;
    void setBackgroundImageForState(std::shared_ptr<gfx::Image> image, ControlState state);
    std::shared_ptr<gfx::Image> backgroundImageForState(ControlState state) const;

    std::string currentTitle() const;
    gfx::Color currentTitleColor() const;
    std::shared_ptr<gfx::Image> currentImage() const;
    std::shared_ptr<gfx::Image> currentBackgroundImage() const;

    // The label and image view the button lays out; their text and image follow the state.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(gfx::EdgeInsets e);
    gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(gfx::EdgeInsets e);
    gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(gfx::EdgeInsets e);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on) { adjustsWhenHighlighted_ = on; }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on) { adjustsWhenDisabled_ = on; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool on) { reversesShadow_ = on; }

    virtual gfx::Rect backgroundRectForBounds(const gfx::Rect& bounds) const { return bounds; }
    virtual gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;
    virtual gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void render(gfx::Canvas& canvas) override;
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& m, ControlState state);
    gfx::Size titleSize() const;
    gfx::Size imageSize() const;
    void placeContent(const gfx::Rect& content, gfx::Rect* imageRect, gfx::Rect* titleRect) const;
    void applyState();
    // Whether the disabled look fades what has no disabled-state value of its own in that map.
    template <class T>
    bool fadesWhenDisabled(const std::map<unsigned, T>& m) const;

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, gfx::Color> titleColors_;
    std::map<unsigned, gfx::Color> shadowColors_;
    std::map<unsigned, std::shared_ptr<gfx::Image>> images_;
    std::map<unsigned, std::shared_ptr<gfx::Image>> backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    bool showsTouch_ = false;
    bool reversesShadow_ = false;
};

}  // namespace ui
