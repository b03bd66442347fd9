#pragma once
// A page parsed for the web view: its title and its blocks of text, headings, images and links, with
// every link and image address made absolute. Scripts, styles and forms' controls are dropped; the page is
// read, not run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/HtmlBlock.h"

namespace ui {

struct HtmlLink {
    std::string text;
    std::string href;
    bool operator==(const HtmlLink&) const = default;
};

class HtmlDocument {
public:
    // Parses html as UTF-8, or from the character set its meta element declares (GBK and the like).
    // `pageUrl` is where the page came from; a <base href> overrides it for resolving addresses.
    static HtmlDocument parse(std::string_view html, const std::string& pageUrl);

    const std::string& title() const { return title_; }
    const std::string& baseUrl() const { return baseUrl_; }
    const std::vector<HtmlBlock>& blocks() const { return blocks_; }

    // Every link in document order (text links and linked images, whose text is their alt text).
    std::vector<HtmlLink> links() const;
    // The block where the element with this id or name starts.
    std::optional<size_t> blockForAnchor(std::string_view name) const;
    // The page's text, one block a line.
    std::string plainText() const;

private:
    friend class HtmlBuilder;
    std::string title_;
    std::string baseUrl_;
    std::vector<HtmlBlock> blocks_;
};

}  // namespace ui
