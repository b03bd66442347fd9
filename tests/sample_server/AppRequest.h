#pragma once
// A request to the sample server sent as the app sends it: the URL followed by the app's device
// suffix, the form fields in the app's order with the account signature where the app adds it, and the
// reply as it came over the wire.
#include <string>
#include <utility>
#include <vector>

namespace folia::test {

struct AppReply {
    // 0 when no reply came.
    int status = 0;
    std::string contentType;
    std::string body;
};

// Form fields in order; a field with an empty name stands for the signature fields ("timestamp" and
// the signing field its value names, signed with the operator's secret).
using AppForm = std::vector<std::pair<std::string, std::string>>;

// A GET, or with form fields given a POST, of the path and query to 127.0.0.1:port. What the app loads
// as a picture or a web page goes without the suffix.
AppReply sendAsApp(int port, const std::string& method, const std::string& target, const AppForm& form = {},
                   bool suffix = true);

}  // namespace folia::test
