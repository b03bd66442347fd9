#pragma once
// The host list "url.plist" in Documents: {"url": [{"domain": "alt!alt!..."}, ...]}, each alternative
// four hosts joined by "_" in role order (0 main API, 1 second API, 2 account, 3 search partner). Only
// the first alternative of the first group is ever read. The file is read again for every URL built, so
// a refresh takes effect at once.
#include <string>
#include <vector>

class HostList {
public:
    static std::string filePath();
    // The host of a role, or "" when the file, its first group or that role is missing.
    static std::string hostOfRole(int role);
    // Replaces the file atomically with these groups (each the "domain" text of one group).
    static bool writeGroups(const std::vector<std::string>& groups);
    // Writes the operator's built-in list.
    static bool saveDefault();
};
