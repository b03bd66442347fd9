/*
 * Registers two endpoints on one path, told apart by the value of "req_type". Both handlers first
 * add any device-suffix problems, then answer whatever was found, with XML put together as a plain
 * string. They hold the context by reference, so it must outlive the router. The host is read anew
 * for each request because the port is set only when the server starts, after the endpoints are
 * installed.
 */
#include "PlatformArea.h"

#include <mutex>

#include "RequestChecks.h"

namespace sample {

void PlatformArea::install(Router& router, SampleContext& context) {
    router.add("GET", "/android/appinfo.php", "req_type", "serverlist",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   for (auto& p : RequestChecks::suffix(request, context.op))
                       problems.push_back(std::move(p));
                   const std::string h = context.host();
                   // One alternative is the host four times, joined by "_", the same form that
                   // SampleOperator::configPlist writes. There "!" separates the alternatives;
                   // here each one gets its own server element.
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
    // The version check: the version code the server was started with, and where to get it.
    router.add("GET", "/android/appinfo.php", "req_type", "update",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   for (auto& p : RequestChecks::suffix(request, context.op))
                       problems.push_back(std::move(p));
                   std::string version;
                   {
                       // The mutex is held only while the version is copied; the reply is built
                       // from the copy after the lock is released.
                       std::lock_guard lock(context.users.mutex);
                       version = context.users.appVersion;
                   }
                   return SampleReply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root version=\"" +
                                           version + "\" intro=\"新版本" + version +
                                           "：更快的翻页与更稳的书包下载。\" url=\"http://" + context.host() +
                                           "/app/download\"/>\n");
               });
}

}  // namespace sample
