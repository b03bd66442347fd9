#pragma once
// Names of the device's hardware. The machine identifier is not read on this platform, so platform()
// answers none and the others follow from that; nameOfPlatform gives the table itself.
#include <string>

class Hardware {
public:
    // The machine identifier; empty: none.
    static std::string platform();
    // The name of platform()'s identifier; empty when it has none.
    static std::string platformString();
    // The name of an identifier ("i386" is a simulator, a tablet one on a tablet); empty when unknown.
    static std::string nameOfPlatform(const std::string& machine, bool tablet);
    static bool hasMicrophone();
    static bool hasMicrophoneOf(const std::string& machine);
};
