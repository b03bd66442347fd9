#include "service/LogService.h"

#include "codec/Escape.h"
#include "service/HostList.h"

void LogService::postLogError_class(const std::string& reason, const std::string& error_class) {
    InitOptionURL("http://" + HostList::hostOfRole(0) +
                  "/reader/crash_info_log.php?error_class=" + codec::escapeQueryValue(error_class));
    addParamWithValue(std::string("error_info"), reason);
    sendPost();
}
