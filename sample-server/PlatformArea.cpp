#include "PlatformArea.h"

#include "RequestChecks.h"

namespace sample {

void PlatformArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/android/appinfo.php", "req_type", "serverlist",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   for (auto& p : RequestChecks::suffix(request, context.op))
                       problems.push_back(std::move(p));
                   const std::string h = context.host();
                   const std::string alternative = h + "_" + h + "_" + h + "_" + h;
                   std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serverlist>\n";
                   body += "<group><server domain=\"" + alternative + "\"/><server domain=\"" + alternative +
                           "\"/></group>\n";
                   body += "<squaredomains>";
                   for (const auto& domain : context.op.partnerDomains)
                       body += "<squaredomain domain=\"" + domain + "\"/>";
                   body += "</squaredomains>\n";
                   body += "</serverlist>\n";
                   return SampleReply::xml(std::move(body));
               });
}

}  // namespace sample
