/*
 * Registers two logging endpoints that check the shape of what a client reports and then answer
 * with the same fixed success document. The handlers store nothing: each adds what it finds wrong
 * to `problems` and replies ok whether or not that list grew. Both lambdas hold the context by
 * reference, so it must outlive the routes.
 */
#include "UsageArea.h"

#include "RequestChecks.h"

namespace sample {
namespace {

const char* const kDone = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><result>ok</result></root>\n";

// Takes `from` by value, so that the list a check returns can be passed straight in and its
// strings moved on.
void append(std::vector<std::string>& to, std::vector<std::string> from) {
    for (auto& p : from) to.push_back(std::move(p));
}

}  // namespace

void UsageArea::install(Router& router, SampleContext& context) {
    router.add(
        "GET", "/reader/reader_log.php",
        [&context](const SampleRequest& request, std::vector<std::string>& problems) {
            append(problems, RequestChecks::suffix(request, context.op));
            for (const char* name : {"param_tch1", "param_tch2"}) {
                const auto value = request.queryValue(name);
                if (!value) {
                    problems.push_back(std::string("missing query field ") + name);
                } else if (!RequestChecks::isNumberList(*value, 1)) {
                    problems.push_back(std::string(name) + " is not a number");
                }
            }
            // The two series have different fixed lengths, so 29 numbers in Param_tch_ios1 are
            // reported, and so are 30 in Param_tch_ios2.
            const std::pair<const char*, size_t> series[] = {{"Param_tch_ios1", 30}, {"Param_tch_ios2", 26}};
            for (const auto& [name, count] : series) {
                const auto value = request.queryValue(name);
                if (!value) {
                    problems.push_back(std::string("missing query field ") + name);
                } else if (!RequestChecks::isNumberList(*value, count)) {
                    problems.push_back(std::string(name) + " is not " + std::to_string(count) +
                                       " numbers joined by \"_\"");
                }
            }
            return SampleReply::xml(kDone);
        });
    router.add("POST", "/reader/crash_info_log.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   append(problems, RequestChecks::suffix(request, context.op));
                   // The class of the error is looked for in the query, its details in the posted
                   // form.
                   append(problems, RequestChecks::queryFields(request, {"error_class"}));
                   append(problems, RequestChecks::formFields(request, {"error_info"}));
                   return SampleReply::xml(kDone);
               });
}

}  // namespace sample
