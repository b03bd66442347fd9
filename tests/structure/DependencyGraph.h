#pragma once
// The libraries of class/ and which of them each one uses, read from the source tree: an edge A -> B
// for every `#include "B/..."` in a file of class/A and for every class_B that class/A's CMakeLists
// names. The libraries must form no circle: a screen stands on the frame, never on the application
// delegate that builds the screens.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

class DependencyGraph {
public:
    // Reads every library folder under `classDir` (each folder with a CMakeLists.txt).
    static DependencyGraph readClassTree(const std::filesystem::path& classDir);

    void addEdge(const std::string& from, const std::string& to);
    const std::map<std::string, std::set<std::string>>& edges() const { return edges_; }

    // One circle as the libraries along it, the first repeated at the end ("a", "b", "a"); empty when
    // there is none.
    std::vector<std::string> findCycle() const;

private:
    std::map<std::string, std::set<std::string>> edges_;
};
