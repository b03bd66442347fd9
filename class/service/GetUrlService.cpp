/*
 * Requests the server list, joins each group of the reply into one text and passes the groups to
 * HostList. The hosts of the first group's first alternative are checked before that; if they
 * fail, or the write does, the built-in list is written instead of keeping the earlier one.
 * Partner domains are stored before this check, so they change even when the host list is refused.
 */
#include "service/GetUrlService.h"

#include <vector>

#include "foundation/Defaults.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "service/TextSplit.h"
#include "xml/XmlDocument.h"

namespace {

// Empty text does not count as digits. Callers test this and the length before std::stoi, which
// would otherwise throw on text it cannot convert.
bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isLabel(const std::string& label) {
    // The empty test comes first because front() and back() need a character.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool isIPv4(const std::vector<std::string>& labels) {
    if (labels.size() != 4) return false;
    for (const auto& label : labels) {
        if (!isDigits(label) || label.size() > 3 || std::stoi(label) > 255) return false;
    }
    return true;
}

// The host list the app will read: the first alternative of the first group.
bool firstAlternativeIsValid(const std::string& group) {
    // For "a.com_b.com!c.com" this takes "a.com_b.com" and checks its two hosts; "c.com" is not
    // looked at.
    const std::string first = TextSplit::at(group, '!').front();
    for (const auto& host : TextSplit::at(first, '_')) {
        if (!GetUrlService::isValidHost(host)) return false;
    }
    return true;
}

}  // namespace

bool GetUrlService::isValidHost(const std::string& host) {
    std::string name = host;
    // "example.com:8080" splits into name and port. A second colon would stay in the port text and
    // fail the digit test.
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (!isDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
            return false;
        name = host.substr(0, colon);
    }
    if (name.empty() || name.size() > 253) return false;
    const std::vector<std::string> labels = TextSplit::at(name, '.');
    if (isIPv4(labels)) return true;
    // A name whose last label is all digits would be a malformed address.
    if (isDigits(labels.back())) return false;
    for (const auto& label : labels) {
        if (!isLabel(label)) return false;
    }
    return true;
}

void GetUrlService::getUrl() {
    InitOptionURL("http://" + OperatorConfig::current().platformHost + "/android/appinfo.php",
                  QueryParams().add("req_type", "serverlist"));
    sendPost();
}

std::string GetUrlService::dataFilePath() const {
    return HostList::filePath();
}

void GetUrlService::saveDefaultUrl() {
    HostList::saveDefault();
}

void GetUrlService::parseXML(const std::string& text) {
    const xml::Document doc = xml::Document::parse(text);
    const xml::Element root = doc.root();

    std::vector<std::string> groups;
    for (const xml::Element& group : root.children("group")) {
        std::string joined;
        // A flag rather than a test for empty text: a first server with an empty domain still gets
        // its "!" before the next one.
        bool firstServer = true;
        for (const xml::Element& server : group.children("server")) {
            if (!firstServer) joined += "!";
            joined += server.attribute("domain");
            firstServer = false;
        }
        groups.push_back(std::move(joined));
    }

    std::vector<std::string> partners;
    for (const xml::Element& block : root.children("squaredomains")) {
        for (const xml::Element& domain : block.children("squaredomain"))
            partners.push_back(domain.attribute("domain"));
    }
    fnd::Defaults::standard().setArray("squaredomainsGroup", partners);

    // The empty test guards front().
    if (groups.empty() || !firstAlternativeIsValid(groups.front())) {
        saveDefaultUrl();
        return;
    }
    if (!HostList::writeGroups(groups)) saveDefaultUrl();
}
