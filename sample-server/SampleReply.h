#pragma once
// What an area answers: the operator's servers answer in UTF-8 XML.
#include <string>

namespace sample {

struct SampleReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";

    static SampleReply xml(std::string body) { return SampleReply{200, std::move(body)}; }
};

}  // namespace sample
