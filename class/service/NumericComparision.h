#pragma once
// Ordering of two texts by their integer values (a text that is not a number counts as 0).
#include <string_view>

enum class ComparisonResult { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

// Ascending when the receiver's value is smaller than the other's, descending when greater.
ComparisonResult intCompare(std::string_view receiver, std::string_view other);
