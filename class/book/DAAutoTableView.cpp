/*
 * Asks its delegate for more data a short while after startScrolling, if the table is then near
 * its top. The timer repeats, but updateScroll stops it at the first tick, so each start gives at
 * most one request. A drag, leaving the window or becoming first responder cancels the wait.
 */
#include "book/DAAutoTableView.h"

#include "ui/GestureRecognizer.h"

DAAutoTableView::DAAutoTableView(const gfx::Rect& frame) : ui::TableView(frame, ui::TableViewStyle::Plain) {}

void DAAutoTableView::didMake() {
    ui::TableView::didMake();
    // Added once; it acts only while the table is in a window.
    if (auto pan = panGestureRecognizer())
        pan->addTarget(sharedAs<DAAutoTableView>(),
                       [weak = weakAs<DAAutoTableView>()](ui::GestureRecognizer& g) {
                           if (auto self = weak.lock()) self->gestureDidChange(g);
                       });
}

void DAAutoTableView::startScrolling() {
    // Drops a timer still waiting, so there is never more than one.
    stopScrolling();
    _scrollTimer = fnd::Timer::scheduled(
        kInterval, true,
        [weak = weakAs<DAAutoTableView>()](fnd::Timer&) {
            if (auto self = weak.lock()) self->updateScroll();
        },
        sharedAs<DAAutoTableView>());
}

void DAAutoTableView::stopScrolling() {
    if (_scrollTimer) _scrollTimer->invalidate();
    _scrollTimer.reset();
}

void DAAutoTableView::updateScroll() {
    const double y = contentOffset().y;
    // Stopped before the delegate is called, so that addData may call startScrolling again without
    // its new timer being cancelled here.
    stopScrolling();
    if (y <= 100)
        if (auto d = addDataDelegate_.lock()) d->addData();
}

void DAAutoTableView::gestureDidChange(ui::GestureRecognizer& gesture) {
    if (inWindow_ && gesture.state() == ui::GestureRecognizerState::Began) stopScrolling();
}

void DAAutoTableView::willMoveToWindow(ui::Window* window) {
    ui::TableView::willMoveToWindow(window);
    // gestureDidChange reads this flag, so drags are ignored while the table is outside a window.
    inWindow_ = window != nullptr;
    if (!window) stopScrolling();
}

bool DAAutoTableView::becomeFirstResponder() {
    stopScrolling();
    return ui::TableView::becomeFirstResponder();
}
