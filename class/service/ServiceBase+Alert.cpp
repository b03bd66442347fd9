/*
 * Shows alertstr_ in an alert that reports to no delegate.
 */
#include "service/ServiceBase.h"
#include "ui/AlertView.h"

void ServiceBase::showFailureAlert() {
    auto alert =
        ui::make<ui::AlertView>("温馨提示", alertstr_, std::weak_ptr<ui::AlertViewDelegate>(), "知道了");
    alert->show();
}
