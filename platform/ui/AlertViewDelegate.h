#pragma once
// What an alert tells the object that answers it. Apart from the alert itself so that a screen that
// answers alerts, and declares so in its header, does not pull the alert's view into every file that
// includes the screen.
namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
};

}  // namespace ui
