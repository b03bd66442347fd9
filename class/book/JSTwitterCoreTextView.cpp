/*
 * Finds book titles by a forward scan over UTF-16 units and appends them to the links the base
 * class has already detected.
 */
#include "book/JSTwitterCoreTextView.h"

std::vector<ui::TextLink> JSTwitterCoreTextView::titleLinks(std::u16string_view text) {
    std::vector<ui::TextLink> links;
    size_t from = 0;
    while (from < text.size()) {
        const size_t open = text.find(u'《', from);
        if (open == std::u16string_view::npos) break;
        size_t at = open + 1;
        while (at < text.size() && text[at] != u'》' && text[at] != u'\n' && text[at] != u'\r' &&
               text[at] != u'\u2028' && text[at] != u'\u2029')
            ++at;
        if (at < text.size() && text[at] == u'》') {
            links.push_back(ui::TextLink{"", ui::Range{open, at - open + 1}, 0});
            from = at + 1;
        } else {
            // Only the unclosed "《" is skipped, so a later title still counts: in "《ab", a line
            // break and "《c》", the scan restarts at 1 and links units 4 to 6.
            from = open + 1;
        }
    }
    return links;
}

void JSTwitterCoreTextView::detectLinks() {
    ui::RichTextView::detectLinks();
    if (units().empty()) return;
    // setLinks gets the whole list, so the base's links are carried over first.
    std::vector<ui::TextLink> links = this->links();
    for (auto& title : titleLinks(units())) links.push_back(std::move(title));
    setLinks(std::move(links));
}
