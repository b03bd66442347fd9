#pragma once
// The crash log: the breadcrumb in the URL and the reason as the form field "error_info". The crash
// handler sends it with isalert set and no delegate, keeping the service while its dialog is open.
#include <string>

#include "service/ServiceBase.h"

class LogService : public ServiceBase {
public:
    void postLogError_class(const std::string& reason, const std::string& error_class);

    std::string className() const override { return "LogService"; }
};
