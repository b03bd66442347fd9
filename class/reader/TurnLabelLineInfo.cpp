/*
 * Builds a line record from its two values while a breadcrumb carrying the caller's name is in
 * scope.
 */
#include "reader/TurnLabelLineInfo.h"

#include "service/BreadcrumbScope.h"

TurnLabelLineInfo TurnLabelLineInfo::lineAndLengthFromFunc(int startIndex, int lineLength,
                                                           std::string fromFunc) {
    BreadcrumbScope crumb("TurnLabelLineInfo_line", std::move(fromFunc));
    return TurnLabelLineInfo(startIndex, lineLength);
}
