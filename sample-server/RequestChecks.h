#pragma once
// The checks a strict operator server makes: the common device suffix with its check value, the
// signature of account calls and required fields. Each returns what was wrong, empty when nothing.
#include <string>
#include <vector>

#include "SampleOperator.h"
#include "SampleRequest.h"

namespace sample {

class RequestChecks {
public:
    // soft_id, ver, platform, placeid with their fixed values; sysname, sysvers, mod present; imei 32
    // lower-case hex digits; enc 18 characters whose first five match its 13-digit timestamp.
    static std::vector<std::string> suffix(const SampleRequest& request, const SampleOperator& op);
    // The signature field holds the MD5 of the secret and the "timestamp" field.
    static std::vector<std::string> signature(const SampleRequest& request, const SampleOperator& op,
                                              const std::string& signatureField);
    static std::vector<std::string> formFields(const SampleRequest& request,
                                               const std::vector<std::string>& names);
    static std::vector<std::string> queryFields(const SampleRequest& request,
                                                const std::vector<std::string>& names);
    // A list of `count` decimal numbers joined by "_".
    static bool isNumberList(const std::string& text, size_t count);
};

}  // namespace sample
