/*
 * Builds the graph in two passes over the source tree and searches it depth first for a circle.
 * The library names are collected first, because a name found in an include or a CMakeLists
 * becomes an edge only if it is one of them.
 */
#include "tests/structure/DependencyGraph.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty text, and so no edges.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// Both ends become keys, even a library that uses nothing: "a" to "b" gives a:{b}, b:{}. An edge
// to itself adds only the node.
void DependencyGraph::addEdge(const std::string& from, const std::string& to) {
    edges_[to];
    if (from != to) edges_[from].insert(to);
}

DependencyGraph DependencyGraph::readClassTree(const fs::path& classDir) {
    DependencyGraph graph;
    std::set<std::string> libraries;
    for (const auto& entry : fs::directory_iterator(classDir))
        if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt"))
            libraries.insert(entry.path().filename().string());

    // Captures the first folder of a quoted include: "frame/x/y.h" gives frame. The raw text is
    // searched, so an include inside a comment counts as well.
    const std::regex include(R"re(#\s*include\s*"([A-Za-z_]+)/)re");
    // The capture runs to the end of the word: class_frame_extra gives frame_extra, not frame.
    const std::regex cmakeDep(R"(\bclass_([A-Za-z_]+)\b)");
    for (const auto& lib : libraries) {
        graph.edges_[lib];
        const fs::path dir = classDir / lib;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            const auto ext = entry.path().extension();
            const std::string text = readFile(entry.path());
            if (ext == ".h" || ext == ".cpp") {
                for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
                    if (libraries.count((*it)[1])) graph.addEdge(lib, (*it)[1]);
            } else if (entry.path().filename() == "CMakeLists.txt") {
                // The first name is the library's own target.
                bool first = true;
                for (std::sregex_iterator it(text.begin(), text.end(), cmakeDep), end; it != end; ++it) {
                    if (first) {
                        first = false;
                        continue;
                    }
                    if (libraries.count((*it)[1])) graph.addEdge(lib, (*it)[1]);
                }
            }
        }
    }
    return graph;
}

// OnPath marks the nodes between the current root and the current node; meeting one again closes a
// circle. Done marks nodes from which no circle can be reached, so a shared dependency is walked
// once.
std::vector<std::string> DependencyGraph::findCycle() const {
    enum class Mark { None, OnPath, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> cycle;

    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        marks[node] = Mark::OnPath;
        path.push_back(node);
        if (auto it = edges_.find(node); it != edges_.end()) {
            for (const auto& next : it->second) {
                if (marks[next] == Mark::OnPath) {
                    // The path may lead into the circle from outside, so the part before next is
                    // cut off: path x, a, b meeting a gives a, b, a.
                    auto start = std::find(path.begin(), path.end(), next);
                    cycle.assign(start, path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (marks[next] == Mark::None && visit(next)) return true;
            }
        }
        path.pop_back();
        marks[node] = Mark::Done;
        return false;
    };
    // Each unvisited node starts a search, since no single root need reach the whole graph.
    for (const auto& [node, _] : edges_)
        if (marks[node] == Mark::None && visit(node)) return cycle;
    return {};
}
