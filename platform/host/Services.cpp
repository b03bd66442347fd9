/*
 * Installs three handlers on shared objects; each looks the application up again when it runs, so
 * none holds a reference from this call.
 */
#include "host/Services.h"

#include "device/LocalNotifications.h"
#include "device/Push.h"
#include "ui/Application.h"

namespace host {

void connectDeviceServices() {
    auto& app = ui::Application::shared();
    app.setRemoteRegistrationHandler([](ui::RemoteNotificationType types) {
        // A request for no notification types ends here, and no device token is registered for it.
        if (types == ui::RemoteNotificationType::None) return;
        ui::Application::shared().registerDeviceToken(dev::Push::shared().deviceToken());
    });
    dev::Push::shared().setDeliveryHandler(
        [](const fnd::PlistValue& payload) { ui::Application::shared().receiveRemoteNotification(payload); });
    dev::LocalNotifications::shared().setDeliveryHandler([](const dev::LocalNotification& n) {
        ui::Application::shared().receiveLocalNotification(n.asDictionary());
    });
}

}  // namespace host
