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

// Frame: an iframe or a frame, shown as a box with what the frame holds (its runs, filled in by the
// web view once loaded) or, until then, a link to its address. Field: a one-line text input of a form.
// Button: a form's submit button.
enum class HtmlBlockKind { Text, Heading, Image, Rule, Frame, Field, Button };

// A form: where it goes and, in document order, what it sends. A control with a block is a field the
// reader types into (its value is the field's text at submission); one without is a hidden input.
struct HtmlForm {
    std::string action;  // absolute
    std::string method;  // "get" or "post", lower-cased
    struct Control {
        std::string name, value;
        int block = -1;
    };
    std::vector<Control> controls;
};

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
    int frame = -1;                    // Frame: its number among the page's frames
    int form = -1;                     // Field and Button: the number of their form, -1 outside any
    std::string name, value;           // Field: name and initial text; Button: name and label
    bool secure = false;               // Field: a password input

    std::string text() const {
        std::string t;
        for (auto& r : runs) t += r.text;
        return t;
    }
};

}  // namespace ui
