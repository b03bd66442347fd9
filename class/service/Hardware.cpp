/*
 * Looks up names and abilities by machine identifier, with exact matches only. The methods without
 * an identifier pass on the one from platform(), which is empty, so they answer an empty name and
 * no microphone.
 */
#include "service/Hardware.h"

#include <utility>

#include "device/Device.h"

std::string Hardware::platform() {
    return {};
}

std::string Hardware::platformString() {
    return nameOfPlatform(platform(), dev::Device::current().isPad());
}

std::string Hardware::nameOfPlatform(const std::string& machine, bool tablet) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"iPhone1,1", "iPhone 1"}, {"iPhone1,2", "iPhone 3G"},  {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"}, {"iPod1,1", "iPod Touch 1"}, {"iPod2,1", "iPod Touch 2"},
        {"iPad1,1", "iPad 1"},
    };
    for (const auto& [id, name] : kNames) {
        if (machine == id) return name;
    }
    // Kept out of the table because its name depends on the tablet flag.
    if (machine == "i386") return tablet ? "iPad Simulator" : "iPhone Simulator";
    return {};
}

bool Hardware::hasMicrophone() {
    return hasMicrophoneOf(platform());
}

bool Hardware::hasMicrophoneOf(const std::string& machine) {
    return machine == "iPhone1,1" || machine == "iPhone1,2" || machine == "iPhone2,1" ||
           machine == "iPhone3,1";
}
