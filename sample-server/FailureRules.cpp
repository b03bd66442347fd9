/*
 * Turns the text of a failure rule into a path, an optional query condition and a mode, and tests
 * requests against the result. Parsing rejects an empty path, which matching relies on when it
 * reads the path's first character.
 */
#include "FailureRules.h"

namespace sample {

std::optional<FailRule> FailRule::parse(const std::string& text) {
    // The last equals sign splits off the mode, because a query condition has one of its own:
    // "bc_bbs.php?bbs=pinglun=empty" yields path "bc_bbs.php", field "bbs", value "pinglun" and
    // mode Empty.
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    FailRule rule;
    const std::string mode = text.substr(equals + 1);
    if (mode == "500") {
        rule.mode = FailMode::Status500;
    } else if (mode == "empty") {
        rule.mode = FailMode::Empty;
    } else if (mode == "nonxml") {
        rule.mode = FailMode::NotXml;
    } else if (mode == "never") {
        rule.mode = FailMode::Never;
    } else {
        return std::nullopt;
    }
    const std::string endpoint = text.substr(0, equals);
    const size_t question = endpoint.find('?');
    rule.path = endpoint.substr(0, question);
    if (question != std::string::npos) {
        const std::string condition = endpoint.substr(question + 1);
        const size_t is = condition.find('=');
        // The field needs a name, but its value may be empty.
        if (is == std::string::npos || is == 0) return std::nullopt;
        rule.queryName = condition.substr(0, is);
        rule.queryValue = condition.substr(is + 1);
    }
    if (rule.path.empty()) return std::nullopt;
    return rule;
}

bool FailRule::matches(const SampleRequest& request) const {
    // A path without a leading slash must be a whole last part: "cover.php" does not match
    // "/reader/bc_cover.php". The strict size test guarantees a character before the suffix to
    // compare with the slash.
    const bool pathMatches = path[0] == '/' ? request.path == path
                                            : request.path.size() > path.size() &&
                                                  request.path.compare(request.path.size() - path.size(),
                                                                       path.size(), path) == 0 &&
                                                  request.path[request.path.size() - path.size() - 1] == '/';
    if (!pathMatches) return false;
    return queryName.empty() || request.queryValue(queryName) == queryValue;
}

const char* failModeName(FailMode mode) {
    switch (mode) {
        case FailMode::Status500:
            return "500";
        case FailMode::Empty:
            return "empty";
        case FailMode::NotXml:
            return "nonxml";
        case FailMode::Never:
            return "never";
    }
    return "";
}

}  // namespace sample
