#pragma once
// The constants of the device check value "enc", shared with the servers that verify it.
#include <array>
#include <cstdint>

struct EncConstants {
    // Positions (from 0, each below 13) of the five timestamp digits that make the number, in order.
    std::array<int, 5> positions{0, 1, 2, 3, 4};
    // A five-digit multiplier, and the nine-digit value used when the number is zero.
    int32_t multiplier = 0;
    int32_t substitute = 0;
};
