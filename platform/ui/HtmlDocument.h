#pragma once
// A page parsed for the web view: its title and its blocks of text, headings, images and links, with
// every link and image address made absolute. Scripts and styles are dropped; the page is read, not run.
// Frames (iframe, frame) become frame blocks; forms keep their text inputs (text, search, password,
// email, number, tel, url and inputs without a type), hidden inputs and submit buttons (input of type
// submit or image, button of type submit or without a type); other controls are dropped.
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
    const std::vector<HtmlForm>& forms() const { return forms_; }
    // The frame blocks' addresses, by frame number.
    std::vector<std::string> frameSources() const;
    // What a frame shows, once the web view has loaded it.
    void setFrameContent(int frame, std::vector<HtmlRun> runs);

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
    std::vector<HtmlForm> forms_;
};

}  // namespace ui
