#pragma once
// The web view's page model: a page is a list of blocks laid out top to bottom; a text block holds
// runs of text that share a style and, inside a link, the link's absolute address.
#include <string>
#include <vector>

namespace ui {

struct HtmlRun {
    std::string text;  // UTF-8, white space collapsed ("\n" only for a line break)
    bool bold = false;
    bool italic = false;
    std::string href;  // absolute address of the enclosing link; empty outside links
    bool operator==(const HtmlRun&) const = default;
};

enum class HtmlBlockKind { Text, Heading, Image, Rule };

struct HtmlBlock {
    HtmlBlockKind kind = HtmlBlockKind::Text;
    int level = 0;   // 1 to 6 for headings
    int indent = 0;  // list and quotation depth
    std::vector<HtmlRun> runs;
    std::string src;  // image: absolute address
    std::string alt;
    double width = 0, height = 0;      // image size from its attributes in points; 0 when not given
    std::string href;                  // an image inside a link
    std::vector<std::string> anchors;  // ids and names of the elements that start here

    std::string text() const {
        std::string t;
        for (auto& r : runs) t += r.text;
        return t;
    }
};

}  // namespace ui
