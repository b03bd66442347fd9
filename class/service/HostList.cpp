#include "service/HostList.h"

#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "service/OperatorConfig.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

}  // namespace

std::string HostList::filePath() {
    return (fnd::Paths::documents() / "url.plist").string();
}

std::string HostList::hostOfRole(int role) {
    if (role < 0) return {};
    const auto list = fnd::Plist::readFile(filePath());
    if (!list) return {};
    const fnd::PlistValue* url = list->find("url");
    const fnd::PlistValue::Array* groups = url ? url->arrayItems() : nullptr;
    if (!groups || groups->empty()) return {};
    const fnd::PlistValue* domain = groups->front().find("domain");
    const std::string* text = domain ? domain->string() : nullptr;
    if (!text) return {};
    const std::string first = split(*text, '!').front();
    const std::vector<std::string> hosts = split(first, '_');
    return static_cast<size_t>(role) < hosts.size() ? hosts[static_cast<size_t>(role)] : std::string();
}

bool HostList::writeGroups(const std::vector<std::string>& groups) {
    fnd::PlistValue array = fnd::PlistValue::array();
    for (const auto& group : groups) {
        fnd::PlistValue entry = fnd::PlistValue::dict();
        entry.set("domain", group);
        array.append(std::move(entry));
    }
    fnd::PlistValue root = fnd::PlistValue::dict();
    root.set("url", std::move(array));
    fnd::Paths::makeFolders(fnd::Paths::documents());
    return fnd::Plist::writeFile(filePath(), root, 0600);
}

bool HostList::saveDefault() {
    return writeGroups(OperatorConfig::current().hostGroups);
}
