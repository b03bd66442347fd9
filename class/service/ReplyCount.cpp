#include "service/ReplyCount.h"

#include <limits>

#include "foundation/TextValue.h"

std::optional<int> ReplyCount::of(const std::optional<std::string>& text) {
    if (!text) return 0;
    // Read at 64 bits, which saturate, so that a count beyond 32 bits is seen as one.
    const long long value = fnd::intValue(*text);
    if (value < 0 || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}
