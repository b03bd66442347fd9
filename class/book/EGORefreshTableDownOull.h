#pragma once
// The comment list's pull-down header: it sits as the table's header view, hidden above the rows at
// rest, follows the table's scrolling through the two calls its owner forwards, and asks its delegate
// to reload the first page when the rows are released pulled down 65 points or more.
#include <memory>
#include <optional>

#include "ui/ActivityIndicatorView.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace ui {
class Label;
}  // namespace ui

class EGORefreshTableDownOull;

// Each query answers nothing when the owner does not implement it.
class EGORefreshTableHeaderDelegateDown {
public:
    virtual ~EGORefreshTableHeaderDelegateDown() = default;
    virtual void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableDownOull&) {}
    virtual std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableDownOull&) {
        return std::nullopt;
    }
    // Seconds since 1970.
    virtual std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableDownOull&) {
        return std::nullopt;
    }
};

class EGORefreshTableDownOull : public ui::View {
public:
    enum State { Pulling = 0, Normal = 1, Loading = 2 };
    static constexpr double kPull = 65;
    static constexpr double kLoadingInset = 60;
    static constexpr const char* kLastRefreshKey = "EGORefreshTableView_LastRefresh";

    explicit EGORefreshTableDownOull(const gfx::Rect& frame = {});
    void didMake() override;

    std::shared_ptr<EGORefreshTableHeaderDelegateDown> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::weak_ptr<EGORefreshTableHeaderDelegateDown>& d) { _delegate = d; }

    void setState(State state);
    State state() const { return _state; }
    void refreshLastUpdatedDate();
    void egoRefreshScrollViewDidScroll(ui::ScrollView& scrollView);
    void egoRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
    void egoRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);

    const std::shared_ptr<ui::Label>& statusLabel() const { return _statusLabel; }
    const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return _lastUpdatedLabel; }
    const std::shared_ptr<ui::Layer>& arrowImage() const { return _arrowImage; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return _activityView; }

    std::string className() const override { return "EGORefreshTableDownOull"; }

private:
    bool delegateIsLoading();

    State _state = Normal;
    std::weak_ptr<EGORefreshTableHeaderDelegateDown> _delegate;
    std::shared_ptr<ui::Label> _statusLabel, _lastUpdatedLabel;
    std::shared_ptr<ui::Layer> _arrowImage;
    std::shared_ptr<ui::ActivityIndicatorView> _activityView;
};
