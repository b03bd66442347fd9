/*
 * Turns request values into checked ones and reply values into XML text; element and attribute
 * escape what they are given, while xmlReply adds only the header and a line end, so its body must
 * already be escaped.
 */
#include "AreaSupport.h"

#include <algorithm>
#include <ctime>

#include "XmlText.h"

namespace sample {

void appendProblems(std::vector<std::string>& to, std::vector<std::string> from) {
    for (auto& p : from) to.push_back(std::move(p));
}

bool allDigits(const std::string& text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string field(const SampleRequest& request, const char* name) {
    return request.queryValue(name).value_or("");
}

int positiveField(const SampleRequest& request, const char* name, int fallback,
                  std::vector<std::string>& problems) {
    const auto text = request.queryValue(name);
    if (!text) return fallback;
    // At most six digits keep stoi from overflowing, and only digits reach it, so it cannot throw.
    // 007 gives 7; 0 gives the fallback and a problem.
    if (!allDigits(*text) || text->size() > 6 || std::stoi(*text) < 1) {
        problems.push_back(std::string(name) + " \"" + *text + "\" is not a positive number");
        return fallback;
    }
    return std::stoi(*text);
}

std::string element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xmlEscaped(text) + "</" + name + ">";
}

std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + xmlEscaped(value) + "\"";
}

std::string dateTimeText(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

SampleReply xmlReply(const std::string& body) {
    return SampleReply::xml(std::string(kXmlHeader) + body + "\n");
}

}  // namespace sample
