#pragma once
// The comment wall's comment text: the web addresses the platform finds, and every "《…》" title
// (brackets included, the empty "《》" too) as a link with no address.
#include "ui/RichTextView.h"

class JSTwitterCoreTextView : public ui::RichTextView {
public:
    explicit JSTwitterCoreTextView(const gfx::Rect& frame = {}) : ui::RichTextView(frame) {}

    // The title spans of a text, shortest first match from each "《", never across a line break.
    static std::vector<ui::TextLink> titleLinks(std::u16string_view text);

    std::string className() const override { return "JSTwitterCoreTextView"; }

protected:
    void detectLinks() override;
};
