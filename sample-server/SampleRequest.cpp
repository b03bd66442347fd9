/*
 * Looks fields up by exact name in the order sent, so a repeated field yields its first value; an
 * absent one yields nullopt, distinct from an empty value.
 */
#include "SampleRequest.h"

namespace sample {
namespace {

std::optional<std::string> find(const codec::FormFields& fields, const std::string& name) {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SampleRequest::queryValue(const std::string& name) const {
    return find(query, name);
}

std::optional<std::string> SampleRequest::formValue(const std::string& name) const {
    return find(form, name);
}

}  // namespace sample
