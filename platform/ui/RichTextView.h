#pragma once
// A read-only text with links: the text is drawn wrapped by words inside its inner margins, every link
// range in the link colour, and the link under a finger on a highlight. Links are found by
// detectLinks when the text is set (the web addresses of the hyperlink scanner by default; a subclass
// adds or replaces its own); a tap that begins and ends on the same link tells the delegate, or, with
// no delegate, opens the link's address when it is an http or https one. Every range counts UTF-16
// code units of the text.
#include <memory>
#include <string>
#include <vector>

#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Text.h"
#include "ui/EditableText.h"
#include "ui/View.h"

namespace ui {

class RichTextView;

struct TextLink {
    // The address the link stands for; empty for a link that is not an address.
    std::string url;
    Range range;
    int validationStatus = 0;
    bool operator==(const TextLink&) const = default;
};

class RichTextViewDelegate {
public:
    virtual ~RichTextViewDelegate() = default;
    virtual void textViewLinkTapped(RichTextView&, const TextLink&) {}
};

// Finds the web addresses in a text: runs beginning "http://", "https://" or "www." (case-insensitive)
// up to the first space, non-ASCII character or character that cannot stand in an address, without
// trailing punctuation. A "www." address stands for its http address.
class HyperlinkScanner {
public:
    static std::vector<TextLink> scan(std::u16string_view text);
};

class RichTextView : public View {
public:
    explicit RichTextView(const gfx::Rect& frame = {});

    // The height the text needs in a view of this width with these margins (the bottom and right ones
    // as given, the text wrapped by words within width − left − right).
    static double measureFrameHeightForText(const std::string& text, const gfx::Font& font, double width,
                                            const gfx::EdgeInsets& margins);

    const std::string& text() const { return text_; }
    // Sets the text and detects its links anew.
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::Color linkColor() const { return linkColor_; }
    void setLinkColor(gfx::Color color);
    gfx::Color highlightColor() const { return highlightColor_; }
    void setHighlightColor(gfx::Color color);
    const gfx::EdgeInsets& edgeInsets() const { return insets_; }
    void setEdgeInsets(const gfx::EdgeInsets& insets);

    const std::vector<TextLink>& links() const { return links_; }
    void setLinks(std::vector<TextLink> links);
    std::shared_ptr<RichTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<RichTextViewDelegate>& delegate) { delegate_ = delegate; }

    // The link whose range holds the character at a point of the view, if any.
    const TextLink* linkAtPoint(gfx::Point p) const;
    // The link being touched, highlighted until the touch ends.
    const TextLink* highlightedLink() const;

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;

    std::string className() const override { return "RichTextView"; }

protected:
    // Fills the links for the current text; the default takes the hyperlink scanner's.
    virtual void detectLinks();
    const std::u16string& units() const { return units_; }

private:
    gfx::AttributedText attributed() const;
    // The index of the character under a point, or npos.
    size_t characterIndexAtPoint(gfx::Point p) const;

    std::string text_;
    std::u16string units_;
    gfx::Font font_ = gfx::Font::systemFont(17);
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::Color linkColor_ = gfx::Color::rgb255(0, 102, 204);
    gfx::Color highlightColor_ = gfx::Color::white(0.8);
    gfx::EdgeInsets insets_;
    std::vector<TextLink> links_;
    std::weak_ptr<RichTextViewDelegate> delegate_;
    long highlighted_ = -1;
};

}  // namespace ui
