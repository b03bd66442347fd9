#include "SampleOperator.h"

#include <cstdlib>

namespace sample {
namespace {

std::string escapeXml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string SampleOperator::encPrefix(const std::string& timestamp13) const {
    if (timestamp13.size() != 13) return {};
    std::string digits;
    for (const int pos : encPositions) digits.push_back(timestamp13[static_cast<size_t>(pos)]);
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    int32_t product = encSubstitute;
    if (number != 0) {
        product = static_cast<int32_t>(static_cast<uint32_t>(number) * static_cast<uint32_t>(encMultiplier));
    }
    const std::string text = std::to_string(product);
    return text.size() > 5 ? text.substr(text.size() - 5) : text;
}

std::string SampleOperator::configPlist(int port) const {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string named = "localhost:" + std::to_string(port);
    const std::string byName = named + "_" + named + "_" + named + "_" + named;
    const std::string byNumber = host + "_" + host + "_" + host + "_" + host;
    const std::string mixed = host + "_" + named + "_" + host + "_" + named;
    // The first alternative is the one the app uses; numeric, so that no name lookup is needed.
    const std::string group = byNumber + "!" + byName + "!" + mixed;

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    out += "\t<key>hostGroups</key>\n\t<array>\n";
    for (int i = 0; i < 3; ++i) out += "\t\t<string>" + escapeXml(group) + "</string>\n";
    out += "\t</array>\n";
    out += "\t<key>platformHost</key>\n\t<string>" + escapeXml(host) + "</string>\n";
    out += "\t<key>signingSecret</key>\n\t<string>" + escapeXml(signingSecret) + "</string>\n";
    out += "\t<key>encPositions</key>\n\t<array>\n";
    for (const int pos : encPositions) out += "\t\t<integer>" + std::to_string(pos) + "</integer>\n";
    out += "\t</array>\n";
    out += "\t<key>encMultiplier</key>\n\t<integer>" + std::to_string(encMultiplier) + "</integer>\n";
    out += "\t<key>encSubstitute</key>\n\t<integer>" + std::to_string(encSubstitute) + "</integer>\n";
    out += "\t<key>partnerHost</key>\n\t<string>" + escapeXml(host) + "</string>\n";
    out += "</dict>\n</plist>\n";
    return out;
}

}  // namespace sample
