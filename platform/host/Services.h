#pragma once
// Connects the device stand-ins to the application: registering for remote notifications answers with
// the install's device token, pushes and due local notifications reach the application (and so its
// delegate). Both hosts call this once before the app launches.
namespace host {

void connectDeviceServices();

}  // namespace host
