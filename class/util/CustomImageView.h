#pragma once
// The comment count of a book's cover page: a pencil icon, a badge with the number of comments and
// the caption "评 论"; pressing it darkens the look and the release hands the tap to the cover page.
// Image views take no touches by default: whoever places it turns user interaction on.
#include <memory>
#include <string>

#include "ui/ImageView.h"

namespace ui {
class Label;
}  // namespace ui

// The screen that handles the tap; it has no operations of its own.
class CustomImgViewDelegate {
public:
    virtual ~CustomImgViewDelegate() = default;
};

// What the cover page answers: open the book's comment list. A delegate without it is ignored.
class CustomImgViewCommentOpener {
public:
    virtual ~CustomImgViewCommentOpener() = default;
    virtual void gotoPingLun() = 0;
};

class CustomImageView : public ui::ImageView {
public:
    CustomImageView(const gfx::Rect& frame, std::string bbsCount);
    void didMake() override;

    std::shared_ptr<CustomImgViewDelegate> customImgViewDelegate() const {
        return customImgViewDelegate_.lock();
    }
    void setCustomImgViewDelegate(const std::weak_ptr<CustomImgViewDelegate>& d) {
        customImgViewDelegate_ = d;
    }
    const std::string& bbsCount() const { return bbsCount_; }
    // Does not redraw the badge.
    void setBbsCount(std::string count) { bbsCount_ = std::move(count); }

    void gotoRecomment();

    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;

    const std::shared_ptr<ui::ImageView>& pencilImgView() const { return pencilImgView_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

    static gfx::Color captionColor() { return gfx::Color::rgb255(216, 216, 216); }

private:
    // The badge's number as built: the leading digits of bbsCount.
    long long count() const;
    void showReleased();

    std::shared_ptr<ui::ImageView> pencilImgView_;
    std::shared_ptr<ui::Label> label_;
    std::weak_ptr<CustomImgViewDelegate> customImgViewDelegate_;
    std::string bbsCount_;
    std::shared_ptr<ui::Label> countLabel_;
};
