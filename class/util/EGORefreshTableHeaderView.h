#pragma once
// The load-more footer of the paged lists: it sits as a table's footer view, follows the table's
// scrolling through the two calls its owner forwards, and asks its delegate for the next page when the
// list is released more than 65 points past its end.
//
// The arrow is a sublayer of the footer's layer showing the picture; it turns half round (in 0.18 s)
// while the list is pulled far enough, and turns back or hides at once, with its actions disabled.
#include <memory>

#include "ui/ActivityIndicatorView.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "util/EGORefreshTableHeaderDelegate.h"

namespace ui {
class Label;
}  // namespace ui

enum class EGOPullRefreshState { Pulling = 0, Normal = 1, Loading = 2 };

// A status or date line of a pull-to-refresh view (this footer and the comment list's pull-down header):
// centred, slate-blue with a light shadow, on a clear background.
std::shared_ptr<ui::Label> refreshViewLabel(const gfx::Rect& frame, const gfx::Font& font);

class EGORefreshTableHeaderView : public ui::View {
public:
    static constexpr double kPullDistance = 65;
    static constexpr double kFlipAnimationDuration = 0.18;
    static constexpr const char* kLastRefreshKey = "EGORefreshTableView_LastRefresh";

    explicit EGORefreshTableHeaderView(const gfx::Rect& frame = {});
    void didMake() override;

    std::shared_ptr<EGORefreshTableHeaderDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::weak_ptr<EGORefreshTableHeaderDelegate>& delegate) { _delegate = delegate; }

    void refreshLastUpdatedDate();
    void setState(EGOPullRefreshState state);
    EGOPullRefreshState state() const { return _state; }

    void egoRefreshScrollViewDidScroll(ui::ScrollView& scrollView);
    void egoRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
    void egoRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);

    const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return _lastUpdatedLabel; }
    const std::shared_ptr<ui::Label>& statusLabel() const { return _statusLabel; }
    const std::shared_ptr<ui::Layer>& arrowImage() const { return _arrowImage; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return _activityView; }

private:
    bool delegateIsLoading();
    // How far the list is pulled past its end.
    static double overshoot(const ui::ScrollView& scrollView);

    std::weak_ptr<EGORefreshTableHeaderDelegate> _delegate;
    EGOPullRefreshState _state = EGOPullRefreshState::Normal;
    std::shared_ptr<ui::Label> _lastUpdatedLabel;
    std::shared_ptr<ui::Label> _statusLabel;
    std::shared_ptr<ui::Layer> _arrowImage;
    std::shared_ptr<ui::ActivityIndicatorView> _activityView;
};
