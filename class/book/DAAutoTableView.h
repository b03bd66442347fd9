#pragma once
// The comment wall's table: a 2-second check timer that, when it fires while the table is at most 100
// points from its top, asks its delegate for one more row. The timer fires once per start; a pan of
// the table, leaving the window and becoming first responder stop it.
#include <memory>

#include "foundation/Timer.h"
#include "ui/TableView.h"

class tabViewAddDataDelegate {
public:
    virtual ~tabViewAddDataDelegate() = default;
    virtual void addData() = 0;
};

class DAAutoTableView : public ui::TableView {
public:
    static constexpr double kInterval = 2.0;

    explicit DAAutoTableView(const gfx::Rect& frame = {});
    void didMake() override;

    void setAddDataDelegate(const std::weak_ptr<tabViewAddDataDelegate>& d) { addDataDelegate_ = d; }

    void startScrolling();
    void stopScrolling();
    bool isScrolling() const { return _scrollTimer && _scrollTimer->isValid(); }
    void updateScroll();

    void willMoveToWindow(ui::Window* window) override;
    bool becomeFirstResponder() override;

    std::string className() const override { return "DAAutoTableView"; }

private:
    void gestureDidChange(ui::GestureRecognizer& gesture);

    std::shared_ptr<fnd::Timer> _scrollTimer;
    std::weak_ptr<tabViewAddDataDelegate> addDataDelegate_;
    bool inWindow_ = false;
};
