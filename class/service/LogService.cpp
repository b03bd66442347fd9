/*
 * Looks up the role 0 host anew for each report, so the request follows the list kept at that
 * moment.
 */
#include "service/LogService.h"

#include "service/HostList.h"

void LogService::postLogError_class(const std::string& reason, const std::string& error_class) {
    InitOptionURL("http://" + HostList::hostOfRole(0) + "/reader/crash_info_log.php",
                  QueryParams().add("error_class", error_class));
    addParamWithValue(std::string("error_info"), reason);
    sendPost();
}
