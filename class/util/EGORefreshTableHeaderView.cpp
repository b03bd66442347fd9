/*
 * Runs the footer as a three-state machine driven by the owner's scroll view. Dragging moves it
 * between Normal and Pulling as the overshoot crosses kPullDistance; a release beyond that
 * distance asks the delegate for a page and enters Loading. The owner ends Loading by calling
 * egoRefreshScrollViewDataSourceDidFinishedLoading. Each change goes through setState, which keeps
 * the label, arrow and spinner in step with _state.
 */
#include "util/EGORefreshTableHeaderView.h"

#include <numbers>

#include "foundation/Defaults.h"
#include "ui/Label.h"

std::shared_ptr<ui::Label> refreshViewLabel(const gfx::Rect& frame, const gfx::Font& font) {
    auto label = ui::make<ui::Label>(frame);
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    label->setFont(font);
    label->setTextColor(gfx::Color::rgb255(87, 108, 137));
    label->setShadowColor(gfx::Color::white(0.9));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

EGORefreshTableHeaderView::EGORefreshTableHeaderView(const gfx::Rect& frame) : ui::View(frame) {
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    setBackgroundColor(gfx::Color::clear());
}

void EGORefreshTableHeaderView::didMake() {
    double w = frame().width();
    _lastUpdatedLabel = refreshViewLabel({0, 35, w, 20}, gfx::Font::systemFont(12));
    addSubview(_lastUpdatedLabel);
    _statusLabel = refreshViewLabel({0, 17, w, 20}, gfx::Font::boldSystemFont(13));
    addSubview(_statusLabel);
    _arrowImage = ui::Layer::layer();
    // Changes to a layer can animate by themselves; with actions disabled the arrow takes its
    // place at once.
    ui::Transaction::begin();
    ui::Transaction::setDisableActions(true);
    _arrowImage->setFrame({85, 0, 30, 55});
    ui::Transaction::commit();
    _arrowImage->setContentsGravity(ui::LayerGravity::ResizeAspect);
    _arrowImage->setContents(gfx::Image::named("blueArrow.png"));
    layer().addSublayer(_arrowImage);
    _activityView = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    _activityView->setFrame({105, 17, 20, 20});
    addSubview(_activityView);
    // Must come last, as setState touches the labels, arrow and spinner made above.
    setState(EGOPullRefreshState::Normal);
}

void EGORefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate();
    // Tests whether the delegate gave a time, not its value, so a time of 0 counts as an answer.
    // The date line is blank either way; with an answer the blank text is also stored under
    // kLastRefreshKey.
    if (d && d->egoRefreshTableHeaderDataSourceLastUpdated(*this)) {
        _lastUpdatedLabel->setText("");
        fnd::Defaults::standard().setString(kLastRefreshKey, _lastUpdatedLabel->text());
    } else {
        _lastUpdatedLabel->setText("");
    }
}

// _state is assigned after the switch because the Normal case needs to know the state being left.
void EGORefreshTableHeaderView::setState(EGOPullRefreshState state) {
    switch (state) {
        case EGOPullRefreshState::Pulling: {
            _statusLabel->setText("松开加载更多...");
            ui::Transaction::begin();
            ui::Transaction::setAnimationDuration(kFlipAnimationDuration);
            _arrowImage->setTransform(ui::rotationTransform(std::numbers::pi, 0, 0, 1));
            ui::Transaction::commit();
            _activityView->stopAnimating();
            break;
        }
        case EGOPullRefreshState::Normal: {
            if (_state == EGOPullRefreshState::Pulling) {
                ui::Transaction::begin();
                ui::Transaction::setAnimationDuration(kFlipAnimationDuration);
                _arrowImage->setTransform(gfx::Transform3D{});
                ui::Transaction::commit();
            }
            _statusLabel->setText("上拉加载更多...");
            _activityView->stopAnimating();
            // Loading hides the arrow without undoing its half turn, so Normal both shows it and
            // sets it upright.
            ui::Transaction::begin();
            ui::Transaction::setDisableActions(true);
            _arrowImage->setHidden(false);
            _arrowImage->setTransform(gfx::Transform3D{});
            ui::Transaction::commit();
            refreshLastUpdatedDate();
            break;
        }
        case EGOPullRefreshState::Loading:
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

// No delegate, or one that gives no answer, counts as not loading.
bool EGORefreshTableHeaderView::delegateIsLoading() {
    auto d = delegate();
    if (!d) return false;
    return d->egoRefreshTableHeaderDataSourceIsLoading(*this).value_or(false);
}

// Bottom edge of the visible part minus the content height. Offset 470 with height 400 and content
// 800 gives 70, which is past the 65 limit; the result is negative while the list's end is still
// below the view.
double EGORefreshTableHeaderView::overshoot(const ui::ScrollView& scrollView) {
    return scrollView.contentOffset().y + scrollView.frame().height() - scrollView.contentSize().height;
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDidScroll(ui::ScrollView& scrollView) {
    // While loading, the bottom inset is set again on every scroll call to keep room for the
    // footer, and the pull states are left alone.
    if (_state == EGOPullRefreshState::Loading) {
        scrollView.setContentInset({0, 0, kPullDistance, 0});
        return;
    }
    // Movement after the finger has lifted does not change the state.
    if (!scrollView.isDragging()) return;
    bool loading = delegateIsLoading();
    double over = overshoot(scrollView);
    // Both comparisons are strict: at 70 Normal becomes Pulling, at 60 it goes back, and at
    // exactly 65 the current state stays.
    if (_state == EGOPullRefreshState::Pulling) {
        if (over < kPullDistance && scrollView.contentOffset().y > 0 && !loading)
            setState(EGOPullRefreshState::Normal);
    } else if (_state == EGOPullRefreshState::Normal) {
        if (over > kPullDistance && !loading) setState(EGOPullRefreshState::Pulling);
    }
    // Takes away an inset left from loading once the user drags in another state.
    if (scrollView.contentInset().bottom != 0) scrollView.setContentInset({});
}

// Measures the overshoot afresh and does not look at _state. A second request during a load is
// held back by the delegate's loading answer alone, so the delegate must report true until the
// page is in.
void EGORefreshTableHeaderView::egoRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
    bool loading = delegateIsLoading();
    if (overshoot(scrollView) > kPullDistance && !loading) {
        // The delegate is called while the old state still holds; Loading and the inset follow
        // when it returns.
        if (auto d = delegate()) d->egoRefreshTableHeaderDidTriggerRefresh(*this);
        setState(EGOPullRefreshState::Loading);
        ui::View::animateWithDuration(0.2, [&scrollView] {
            scrollView.setContentInset({0, 0, kPullDistance, 0});
        });
    }
}

// The owner must call this after a failed load as well, since neither scroll call leaves Loading.
void EGORefreshTableHeaderView::egoRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
    ui::View::animateWithDuration(0.3, [&scrollView] { scrollView.setContentInset({}); });
    setState(EGOPullRefreshState::Normal);
}
