/*
 * Lets a ServiceProbe build the URL and the form body, then writes the HTTP/1.1 request by hand,
 * exchanges it over a raw connection and cuts the reply into status, content type and body.
 */
#include "AppRequest.h"

#include "net/HttpRequest.h"
#include "service/OperatorConfig.h"
#include "tests/service/ServiceProbe.h"
#include "tests/support/RawHttp.h"
#include "util/Utils.h"

namespace folia::test {

AppReply sendAsApp(int port, const std::string& method, const std::string& target, const AppForm& form,
                   bool suffix) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    ServiceProbe probe;
    probe.InitOptionURL(origin + target);
    for (const auto& [name, value] : form) {
        if (name.empty()) {
            Utils::addParamForServiceKeyNameTimeNameAndKey(probe, value, "timestamp",
                                                           OperatorConfig::current().signingSecret);
        } else {
            probe.addParamWithValue(name, value);
        }
    }
    // Cutting the origin off the probe's URL leaves the path and query with what the probe added.
    // Without the suffix the caller's target goes out untouched.
    std::string raw = method + " " + (suffix ? probe.request()->url().substr(origin.size()) : target) +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (method == "POST") {
        const std::string body = probe.request()->postBody();
        raw += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    } else {
        raw += "\r\n";
    }
    const std::string reply = rawExchange(port, raw);
    AppReply out;
    const size_t end = reply.find("\r\n\r\n");
    // Without a status line and a complete header block the default reply is returned, its status
    // still 0.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return out;
    out.status = std::stoi(reply.substr(9, 3));
    const std::string head = reply.substr(0, end);
    const std::string typeField = "\r\nContent-Type: ";
    const size_t type = head.find(typeField);
    if (type != std::string::npos) {
        const size_t from = type + typeField.size();
        // When Content-Type is the last header, head has no line end after it. find then gives
        // npos, and the oversized length makes substr take the rest.
        out.contentType = head.substr(from, head.find("\r\n", from) - from);
    }
    out.body = reply.substr(end + 4);
    return out;
}

}  // namespace folia::test
