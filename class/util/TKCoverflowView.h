#pragma once
// A horizontally scrolling row of covers in perspective: the cover at the centre faces the viewer, the
// others are turned about the vertical axis and pushed back, nearer ones above farther ones. Covers are
// asked from the data source only near the centre and go to a reuse pool when they leave.
//
// Rules kept here:
// - The 3-D transforms are kept in the model and drawn as their 2-D projection, as every view's are;
//   the row's perspective (m34 of its sublayer transform) is therefore not drawn.
// - The platform's scroll view has one deceleration rate, so a flick coasts as any scroll view's does
//   before the row snaps to its centre cover.
// - Covers are shared: the pool holds its own reference on each pooled cover, a cover handed out by
//   dequeueReusableCoverView belongs to its receiver, and removedequeueReusable has no further
//   reference to give up, so it leaves the pool as it is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/ScrollView.h"
#include "util/TKCoverflowCoverView.h"
#include "util/TKCoverflowViewDelegate.h"

class TKCoverflowView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    struct Range {
        uint32_t location = 0;
        uint32_t length = 0;
        bool operator==(const Range&) const = default;
    };

    explicit TKCoverflowView(const gfx::Rect& frame = {});
    void didMake() override;

    std::shared_ptr<TKCoverflowViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::weak_ptr<TKCoverflowViewDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<TKCoverflowViewDelegate> coverflowDelegate() const { return coverflowDelegate_.lock(); }
    void setCoverflowDelegate(const std::weak_ptr<TKCoverflowViewDelegate>& d) { coverflowDelegate_ = d; }

    int numberOfCovers() const { return numberOfCovers_; }
    void setNumberOfCovers(int n);
    gfx::Size coverSize() const { return coverSize_; }
    void setCoverSize(gfx::Size size);
    float coverSpacing() const { return coverSpacing_; }
    void setCoverSpacing(float spacing);
    float coverAngle() const { return coverAngle_; }
    void setCoverAngle(float angle);
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index) { bringCoverAtIndexToFrontAnimated(index, false); }
    int indexOfFrontCoverView() const { return currentIndex_; }

    std::shared_ptr<TKCoverflowCoverView> coverAtIndex(int index) const;
    void bringCoverAtIndexToFrontAnimated(int index, bool animated);
    std::shared_ptr<TKCoverflowCoverView> dequeueReusableCoverView();
    void removedequeueReusable();
    void clickbutton();

    // Inspection of the kept state.
    Range deck() const { return deck_; }
    int coverBuffer() const { return coverBuffer_; }
    int margin() const { return margin_; }
    float spaceFromCurrent() const { return spaceFromCurrent_; }
    const gfx::Transform3D& leftTransform() const { return leftTransform_; }
    const gfx::Transform3D& rightTransform() const { return rightTransform_; }
    const std::vector<std::shared_ptr<TKCoverflowCoverView>>& views() const { return views_; }
    size_t yardSize() const { return yard_.size(); }
    int velocity() const { return velocity_; }

    void layoutSubviews() override;
    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void load();
    void setupTransforms();
    void setup();
    void newrange();
    void placeAlbumsFromTo(int from, int to);
    void deplaceAlbumsFromTo(int from, int to);
    void placeAlbumAtIndex(int index);
    void deplaceAlbumsAtIndex(int index);
    void animateToIndexAnimated(int index, bool animated);
    void animationDidStop(const std::string& name, bool finished);
    void adjustViewHeirarchy();
    void snapToAlbum(bool animated);
    // The slot a placed cover stands in, or -1.
    int slotIndexOf(const ui::View* view) const;
    void tellBroughtToFront();

    std::vector<std::shared_ptr<TKCoverflowCoverView>> coverViews_;
    std::vector<std::shared_ptr<TKCoverflowCoverView>> views_;
    std::vector<std::shared_ptr<TKCoverflowCoverView>> yard_;
    float origin_ = 0;
    bool movingRight_ = false;
    std::weak_ptr<ui::View> currentTouch_;
    Range deck_;
    int margin_ = 0;
    int coverBuffer_ = 0;
    int currentIndex_ = -1;
    int numberOfCovers_ = 0;
    gfx::Size coverSize_{250, 250};
    gfx::Size currentSize_;
    float coverSpacing_ = 45.0f;
    float coverAngle_ = 1.35f;
    float spaceFromCurrent_ = 0;
    gfx::Transform3D leftTransform_, rightTransform_;
    int pos_ = 0;
    int velocity_ = 0;
    std::weak_ptr<TKCoverflowViewDelegate> coverflowDelegate_;
    std::weak_ptr<TKCoverflowViewDataSource> dataSource_;
};
