#pragma once
// Endpoints told to fail on purpose, so that end-to-end runs can show the app's failure paths:
// "--fail ENDPOINT=MODE". ENDPOINT is a path ("/reader/bc_cover.php") or the last part of one
// ("bc_cover.php"), optionally with one query field that must match ("bc_bbs.php?bbs=pinglun"); MODE is
// "500" (an error page with status 500), "empty" (status 200, no body), "nonxml" (status 200, a body
// that is not XML) or "never" (no answer until the server stops).
#include <optional>
#include <string>
#include <vector>

#include "SampleRequest.h"

namespace sample {

enum class FailMode { Status500, Empty, NotXml, Never };

struct FailRule {
    std::string path;
    std::string queryName;
    std::string queryValue;
    FailMode mode = FailMode::Status500;

    // Nothing when the text is not ENDPOINT=MODE with a known mode.
    static std::optional<FailRule> parse(const std::string& text);
    bool matches(const SampleRequest& request) const;
};

const char* failModeName(FailMode mode);

}  // namespace sample
