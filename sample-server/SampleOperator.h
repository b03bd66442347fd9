#pragma once
// The sample operator's own values: the account-signing secret, the constants of the device check
// value and the partner domain. resources/config.plist carries the same values for the app; they are
// sample values, published with the sample server, not an operator's real ones.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct SampleOperator {
    std::string signingSecret = "5f0c2a9b7d4e8163a2b9c0d1e7f64a38";
    // Positions (from 0) of the five timestamp digits that make the check value's number, in order.
    std::array<int, 5> encPositions{11, 8, 12, 9, 10};
    int32_t encMultiplier = 47353;
    int32_t encSubstitute = 918273645;
    // The partner domains that the host-list refresh hands out: the partner site's own host, and
    // another name of it, so that pages can link into a second partner domain.
    std::vector<std::string> partnerDomains = {"127.0.0.1", "localhost"};
    // The partner site's name, as its pages call it.
    std::string partnerName = "书海阁";

    // The five characters that must precede a 13-digit timestamp in the check value "enc".
    std::string encPrefix(const std::string& timestamp13) const;

    // The app configuration that points every host role and the platform host at 127.0.0.1:port.
    std::string configPlist(int port) const;
};

}  // namespace sample
