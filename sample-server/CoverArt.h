#pragma once
// Cover pictures drawn for the sample library: the title large on a coloured ground, the author
// below, as a PNG of 168 x 220 pixels (the cover box of the cover page at twice its size).
#include <cstdint>
#include <string>

namespace sample {

constexpr int kCoverWidth = 168;
constexpr int kCoverHeight = 220;

// `variant` picks the colours, so that books differ.
std::string drawCover(const std::string& title, const std::string& author, const std::string& state,
                      uint64_t variant);

}  // namespace sample
