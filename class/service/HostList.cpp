/*
 * Writes host groups to a property list and looks up one host in it by role. Reading steps down
 * from the "url" array to the first entry's "domain" text and gives an empty string as soon as a
 * step fails.
 */
#include "service/HostList.h"

#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "service/OperatorConfig.h"
#include "service/TextSplit.h"

std::string HostList::filePath() {
    return (fnd::Paths::documents() / "url.plist").string();
}

std::string HostList::hostOfRole(int role) {
    // Refused before the cast to size_t, which would turn -1 into a huge index.
    if (role < 0) return {};
    const auto list = fnd::Plist::readFile(filePath());
    if (!list) return {};
    const fnd::PlistValue* url = list->find("url");
    const fnd::PlistValue::Array* groups = url ? url->arrayItems() : nullptr;
    if (!groups || groups->empty()) return {};
    const fnd::PlistValue* domain = groups->front().find("domain");
    const std::string* text = domain ? domain->string() : nullptr;
    if (!text) return {};
    // With "a_b_c_d!e_f_g_h", role 2 gives "c" and role 4 gives an empty string.
    const std::string first = TextSplit::at(*text, '!').front();
    const std::vector<std::string> hosts = TextSplit::at(first, '_');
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
    const std::string text = fnd::Plist::write(root);
    // Each start is told the list again, mostly the one it already keeps: that one is left as it is,
    // rather than written anew and waited for on the disk.
    std::string kept;
    // True means the file holds these groups, whether written now or already there.
    if (fnd::Paths::readFile(filePath(), kept) && kept == text) return true;
    // The folder has to exist before the write; 0600 lets only the owner read and write the file.
    fnd::Paths::makeFolders(fnd::Paths::documents());
    return fnd::Paths::atomicWrite(filePath(), text, 0600);
}

bool HostList::saveDefault() {
    return writeGroups(OperatorConfig::current().hostGroups);
}
