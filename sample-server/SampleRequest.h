#pragma once
// One request as the sample server's areas see it: the raw query and form fields in the order sent.
#include <optional>
#include <string>

#include "codec/Escape.h"

namespace sample {

struct SampleRequest {
    std::string method;
    std::string path;
    codec::FormFields query;
    codec::FormFields form;
    std::string body;

    // The first query field of that name.
    std::optional<std::string> queryValue(const std::string& name) const;
    // The first form field of that name.
    std::optional<std::string> formValue(const std::string& name) const;
};

}  // namespace sample
