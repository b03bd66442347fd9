/*
 * Compares the converted integers instead of the characters, so "9" comes before "10"; comparing
 * also avoids the overflow a subtraction could have.
 */
#include "service/NumericComparision.h"

#include "foundation/TextValue.h"

ComparisonResult intCompare(std::string_view receiver, std::string_view other) {
    const int mine = fnd::intValue32(receiver);
    const int theirs = fnd::intValue32(other);
    if (mine < theirs) return ComparisonResult::OrderedAscending;
    if (mine > theirs) return ComparisonResult::OrderedDescending;
    return ComparisonResult::OrderedSame;
}
