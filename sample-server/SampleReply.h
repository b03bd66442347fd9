#pragma once
// What an area answers: the operator's servers answer in UTF-8 XML.
#include <string>
#include <utility>
#include <vector>

namespace sample {

struct SampleReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";
    // Further header fields, such as the target of a redirect.
    std::vector<std::pair<std::string, std::string>> headers = {};

    static SampleReply xml(std::string body) { return SampleReply{200, std::move(body)}; }
};

}  // namespace sample
