/*
 * Keeps endpoints in a list and gives a request to the first one that matches by path and, where
 * set, by query field. Order of registration therefore matters: an endpoint by path alone, added
 * before one that also tests a query field on that path, would take its requests. There is no
 * locking, so endpoints must be added before requests are served.
 */
#include "Router.h"

namespace sample {

void Router::add(const std::string& method, const std::string& path, Handler handler) {
    routes_.push_back(Route{method, path, {}, {}, std::move(handler)});
}

void Router::add(const std::string& method, const std::string& path, const std::string& queryName,
                 const std::string& queryValue, Handler handler) {
    routes_.push_back(Route{method, path, queryName, queryValue, std::move(handler)});
}

void Router::addWhenPresent(const std::string& method, const std::string& path, const std::string& queryName,
                            Handler handler) {
    // The two flags are prefix and anyValue: the path must match whole, and any value of the field
    // will do.
    routes_.push_back(Route{method, path, queryName, {}, std::move(handler), false, true});
}

void Router::addPrefix(const std::string& method, const std::string& prefix, Handler handler) {
    routes_.push_back(Route{method, prefix, {}, {}, std::move(handler), true});
}

std::vector<std::string> Router::endpoints() const {
    std::vector<std::string> out;
    for (const auto& route : routes_) {
        std::string name = route.method + " " + route.path + (route.prefix ? "*" : "");
        if (!route.queryName.empty())
            name += "?" + route.queryName + (route.anyValue ? "" : "=" + route.queryValue);
        out.push_back(std::move(name));
    }
    return out;
}

std::optional<SampleReply> Router::route(const SampleRequest& request,
                                         std::vector<std::string>& problems) const {
    for (const auto& route : routes_) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        if (route.prefix ? request.path.rfind(route.path, 0) != 0 : route.path != request.path) continue;
        if (!route.queryName.empty()) {
            const auto value = request.queryValue(route.queryName);
            // An absent field is an empty optional and compares unequal to any string, so the
            // endpoint is passed over.
            if (route.anyValue ? !value : value != route.queryValue) continue;
        }
        // The method plays no part in the matching. Two endpoints that differ only in method would
        // both be served by the first.
        if (route.method != request.method) {
            problems.push_back("sent as " + request.method + ", expected " + route.method);
        }
        return route.handler(request, problems);
    }
    return std::nullopt;
}

}  // namespace sample
