#pragma once
// One tab of the tab strip: an icon with its selected form "<name>_selected.<ext>" and a caption;
// it never shows a highlighted state.
#include <memory>
#include <string>

#include "ui/Button.h"

class BCTab : public ui::Button {
public:
    BCTab(std::string iconImageName, std::string labelName);
    void didMake() override;

    // The selected form of an icon name: "icon1.png" gives "icon1_selected.png".
    static std::string selectedImageName(const std::string& iconImageName);

    const std::string& iconName() const { return iconImageName_; }
    const std::shared_ptr<gfx::Image>& background() const { return background_; }
    void setBackground(std::shared_ptr<gfx::Image> image) { background_ = std::move(image); }
    const std::shared_ptr<gfx::Image>& rightBorder() const { return rightBorder_; }
    void setRightBorder(std::shared_ptr<gfx::Image> image) { rightBorder_ = std::move(image); }

    void setHighlighted(bool highlighted) override;
    void setFrame(const gfx::Rect& frame) override;
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    std::string className() const override { return "BCTab"; }

private:
    std::string iconImageName_;
    std::string labelName_;
    std::shared_ptr<gfx::Image> background_;
    std::shared_ptr<gfx::Image> rightBorder_;
};
