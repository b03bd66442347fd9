/*
 * Draws a pull-to-refresh strip and drives it through three states from the scroll view's events.
 * Scrolling switches between Normal and Pulling, letting go far enough down tells the delegate and
 * enters Loading, and the finished-loading call returns to Normal. The owner has to forward the
 * scroll and end-of-drag events and report the end of the load. The scroll view's top inset keeps
 * the strip visible while loading.
 */
#include "book/EGORefreshTableDownOull.h"

#include <algorithm>
#include <numbers>

#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "gfx/Image.h"
#include "ui/Label.h"
#include "util/EGORefreshTableHeaderView.h"

EGORefreshTableDownOull::EGORefreshTableDownOull(const gfx::Rect& frame) : ui::View(frame) {
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    setBackgroundColor(gfx::Color::rgb255(226, 231, 237));
}

// Positions count from the bottom edge, the part a pull uncovers first: with h = 460 the date sits
// at y 430, the status at 412 and the arrow at 395.
void EGORefreshTableDownOull::didMake() {
    const double w = frame().width(), h = frame().height();
    _lastUpdatedLabel = refreshViewLabel({0, h - 30, w, 20}, gfx::Font::systemFont(12));
    addSubview(_lastUpdatedLabel);
    _statusLabel = refreshViewLabel({0, h - 48, w, 20}, gfx::Font::boldSystemFont(13));
    addSubview(_statusLabel);
    _arrowImage = ui::Layer::layer();
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);
    _arrowImage->setFrame({25, h - 65, 30, 55});
    ui::Transaction::commit();
    _arrowImage->setContentsGravity(ui::LayerGravity::ResizeAspect);
    _arrowImage->setContents(gfx::Image::named("blueArrow.png"));
    layer().addSublayer(_arrowImage);
    _activityView = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    _activityView->setFrame({25, h - 38, 20, 20});
    addSubview(_activityView);
    // Comes last because setState uses both labels, the arrow and the spinner.
    setState(Normal);
}

void EGORefreshTableDownOull::refreshLastUpdatedDate() {
    auto d = delegate();
    const std::optional<double> date =
        d ? d->egoRefreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    if (!date) {
        _lastUpdatedLabel->setText("");
        return;
    }
    fnd::DateFormatter formatter;
    formatter.setDateFormat("MM/dd/yyyy hh:mm");
    _lastUpdatedLabel->setText("上次更新: " + formatter.stringFromDate(*date));
    // Stores the whole label text, prefix included, not a bare date; without a date the stored
    // text is left as it was.
    fnd::Defaults::standard().setString(kLastRefreshKey, _lastUpdatedLabel->text());
}

void EGORefreshTableDownOull::setState(State state) {
    switch (state) {
        case Pulling:
            _statusLabel->setText("松开即可刷新...");
            ui::Transaction::begin();
            ui::Transaction::setAnimationDuration(0.18);
            _arrowImage->setTransform(ui::rotationTransform(std::numbers::pi, 0, 0, 1));
            ui::Transaction::commit();
            break;
        case Normal:
            // _state still holds the state being left, since it is assigned after the switch; only
            // a cancelled pull turns the arrow back with animation.
            if (_state == Pulling) {
                ui::Transaction::begin();
                ui::Transaction::setAnimationDuration(0.18);
                _arrowImage->setTransform(gfx::Transform3D{});
                ui::Transaction::commit();
            }
            _statusLabel->setText("下拉即可刷新...");
            _activityView->stopAnimating();
            // After Loading the arrow is hidden and may still be turned from Pulling, so it is
            // shown and reset without animation.
            ui::Transaction::begin();
            ui::Transaction::setDisableActions(true);
            _arrowImage->setHidden(false);
            _arrowImage->setTransform(gfx::Transform3D{});
            ui::Transaction::commit();
            refreshLastUpdatedDate();
            break;
        case Loading:
            _statusLabel->setText("加载中...");
            _activityView->startAnimating();
            ui::Transaction::begin();
            ui::Transaction::setDisableActions(true);
            _arrowImage->setHidden(true);
            ui::Transaction::commit();
            break;
    }
    _state = state;
}

bool EGORefreshTableDownOull::delegateIsLoading() {
    auto d = delegate();
    // No delegate, or one that gives no answer, counts as not loading.
    return d && d->egoRefreshTableHeaderDataSourceIsLoading(*this).value_or(false);
}

void EGORefreshTableDownOull::egoRefreshScrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (_state == Loading) {
        // The inset follows the pull up to kLoadingInset: at y = 20, -y is clamped to 0. Returning
        // here keeps scrolling from changing the state during a load.
        scrollView.setContentInset({std::clamp(-y, 0.0, kLoadingInset), 0, 0, 0});
        return;
    }
    if (!scrollView.isDragging()) return;
    const bool loading = delegateIsLoading();
    // Exactly at -kPull neither test holds, so the state stays as it is.
    if (_state == Pulling && y > -kPull && y < 0 && !loading)
        setState(Normal);
    else if (_state == Normal && y < -kPull && !loading)
        setState(Pulling);
    if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void EGORefreshTableDownOull::egoRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
    // The offset decides here, not _state, and -kPull itself is enough.
    if (scrollView.contentOffset().y <= -kPull && !delegateIsLoading()) {
        // The finished-loading call has to come after this method returns: made from within the
        // delegate's call, its Normal would be replaced by Loading.
        if (auto d = delegate()) d->egoRefreshTableHeaderDidTriggerRefresh(*this);
        setState(Loading);
        ui::View::animateWithDuration(0.2, [&scrollView] {
            scrollView.setContentInset({kLoadingInset, 0, 0, 0});
        });
    }
}

// The way out of Loading, since scrolling leaves that state alone. Entering Normal asks the
// delegate for the date again, so a new date should be in place before this call.
void EGORefreshTableDownOull::egoRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
    ui::View::animateWithDuration(0.3, [&scrollView] { scrollView.setContentInset({}); });
    setState(Normal);
}
