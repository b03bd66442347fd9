#pragma once
// Routes a request to the handler of its endpoint. Each area of the operator's API (platform, account,
// usage, reader, shelf, book pages, bookstore, partner site) installs its endpoints here from a file of
// its own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SampleReply.h"
#include "SampleRequest.h"

namespace sample {

class Router {
public:
    // A handler answers the request and adds to `problems` what was wrong with it.
    using Handler = std::function<SampleReply(const SampleRequest&, std::vector<std::string>& problems)>;

    // An endpoint by path. A request sent with another method is still answered, and the wrong method
    // is logged as a problem.
    void add(const std::string& method, const std::string& path, Handler handler);
    // An endpoint that shares its path with others and is told apart by one query field's value.
    void add(const std::string& method, const std::string& path, const std::string& queryName,
             const std::string& queryValue, Handler handler);

    // An endpoint that shares its path with others and is told apart by the presence of a query field.
    void addWhenPresent(const std::string& method, const std::string& path, const std::string& queryName,
                        Handler handler);

    // Endpoints under a folder: every path that begins with `prefix`.
    void addPrefix(const std::string& method, const std::string& prefix, Handler handler);

    // Every endpoint in the order added, as "METHOD path": "?name=value" follows a path told apart by a
    // query field's value, "?name" one told apart by a field's presence, and "*" a folder's prefix.
    std::vector<std::string> endpoints() const;

    // The endpoint's reply; nothing when no endpoint matches.
    std::optional<SampleReply> route(const SampleRequest& request, std::vector<std::string>& problems) const;

private:
    struct Route {
        std::string method;
        std::string path;
        std::string queryName;
        std::string queryValue;
        Handler handler;
        bool prefix = false;
        bool anyValue = false;
    };
    std::vector<Route> routes_;
};

}  // namespace sample
