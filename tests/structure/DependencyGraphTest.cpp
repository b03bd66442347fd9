/*
 * Checks the circle search on small hand-made graphs first, then applies it to the real class
 * folder, where a circle fails the test.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/structure/DependencyGraph.h"

namespace {

using Edges = std::vector<std::pair<std::string, std::string>>;

DependencyGraph graphOf(const Edges& edges) {
    DependencyGraph g;
    for (const auto& [from, to] : edges) g.addEdge(from, to);
    return g;
}

}  // namespace

TEST(DependencyGraphTest, FindsACircleOnlyWhereThereIsOne) {
    struct Case {
        const char* name;
        Edges edges;
        std::vector<std::string> cycle;
    };
    // The search starts from names in sorted order, which fixes where an expected circle begins:
    // the last case starts at app because it sorts before frame and shelf.
    const std::vector<Case> cases = {
        {"layers", {{"app", "shelf"}, {"shelf", "frame"}, {"frame", "service"}, {"app", "frame"}}, {}},
        {"diamond", {{"a", "b"}, {"a", "c"}, {"b", "d"}, {"c", "d"}}, {}},
        {"self include is no circle", {{"a", "a"}}, {}},
        {"two libraries", {{"a", "b"}, {"b", "a"}}, {"a", "b", "a"}},
        {"back edge to the top",
         {{"app", "shelf"}, {"shelf", "frame"}, {"frame", "app"}},
         {"app", "shelf", "frame", "app"}},
    };
    for (const auto& c : cases) EXPECT_EQ(graphOf(c.edges).findCycle(), c.cycle) << c.name;
}

TEST(DependencyGraphTest, TheClassLibrariesFormNoCircle) {
    auto graph = DependencyGraph::readClassTree(FOLIA_SOURCE_DIR "/class");
    // The tree is really read: the application delegate stands on the screens and the frame.
    ASSERT_TRUE(graph.edges().at("app").count("frame"));
    // These two checks keep an unread tree from passing as one without circles; at() throws if the
    // library is missing.
    ASSERT_TRUE(graph.edges().at("shelf").count("frame"));
    const auto cycle = graph.findCycle();
    std::string shown;
    for (const auto& lib : cycle) shown += lib + " ";
    EXPECT_TRUE(cycle.empty()) << "class libraries depend on each other in a circle: " << shown;

    // A screen reaching up to the application delegate is exactly what the check must catch.
    graph.addEdge("frame", "app");
    // The edge from app to frame was asserted above, so the added one closes app, frame, app.
    EXPECT_FALSE(graph.findCycle().empty());
}
