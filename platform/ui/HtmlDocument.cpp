/*
 * Turns an HTML page into a flat list of blocks and a list of forms, and answers questions about
 * them. Parsing brings the bytes to UTF-8, lets Gumbo build a tree and has HtmlBuilder walk it
 * depth first. Elements set style, link, form and indentation on the builder and restore them
 * after their children, so text takes whatever is in force when it arrives. Text gathers in one
 * open block, which is trimmed and handed over when a block boundary comes; finish does this for
 * the last one. The queries then read the stored blocks, and setFrameContent fills in frames
 * later.
 */
#include "ui/HtmlDocument.h"

#include <gumbo.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "foundation/CharacterClass.h"
#include "ui/HtmlUrl.h"

namespace ui {

namespace {

// Gumbo frees the tree through the allocator in its options, so these must be the options the page
// was parsed with.
struct OutputDeleter {
    void operator()(GumboOutput* o) const { gumbo_destroy_output(&kGumboDefaultOptions, o); }
};
using OutputPtr = std::unique_ptr<GumboOutput, OutputDeleter>;

// Closes the descriptor on whichever path toUtf8 returns by.
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

std::string lower(std::string_view s) {
    return fnd::chars::asciiLowercase(s);
}

// Goes by the shape of the bytes: the lead byte gives the length, and the rest must be
// continuation bytes. E4 BD A0 passes as one character of three bytes; C4 E3 fails because E3 is
// no continuation byte. An empty page passes.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // Checks the length against the end first, so the loop below cannot read past a character
        // cut off at the end of the page.
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

// The charset a meta element declares in the first bytes of the page, lower-cased; empty when none.
std::string declaredCharset(std::string_view html) {
    // Lower-casing here makes the search ignore case and lets parse compare the result with
    // lower-case names.
    std::string head = lower(html.substr(0, 2048));
    size_t pos = 0;
    while ((pos = head.find("charset", pos)) != std::string::npos) {
        pos += 7;
        size_t p = pos;
        // Skips blanks and quotes up to the equals sign, then takes letters, digits, hyphens and
        // underscores: charset="GBK" gives gbk. Where no equals sign follows the word, the search
        // goes on to its next occurrence.
        while (p < head.size() && (head[p] == ' ' || head[p] == '=' || head[p] == '"' || head[p] == '\'')) {
            if (head[p] == '=') {
                ++p;
                while (p < head.size() && (head[p] == ' ' || head[p] == '"' || head[p] == '\'')) ++p;
                size_t e = p;
                while (e < head.size() && (std::isalnum(static_cast<unsigned char>(head[e])) ||
                                           head[e] == '-' || head[e] == '_')) {
                    ++e;
                }
                return head.substr(p, e - p);
            }
            ++p;
        }
    }
    return {};
}

// Converts from a legacy charset to UTF-8; undecodable bytes are dropped. Empty optional when the charset
// is unknown to the C library.
std::optional<std::string> toUtf8(std::string_view in, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    // iconv_open reports failure as -1, not null, so this test must come before the guard takes
    // the descriptor and would close it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, IconvCloser> guard(cd);
    std::string out;
    // The buffer is reused for each pass, so its size limits a pass and not the result; the added
    // 16 leaves room to work even for tiny input.
    std::vector<char> buf(in.size() * 3 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Appended before the error is looked at, because iconv has already written what it
        // converted ahead of the byte it stopped at.
        out.append(buf.data(), buf.size() - dstLeft);
        if (r == static_cast<size_t>(-1)) {
            // The output buffer was full. The source pointer has moved past what was converted, so
            // the next pass goes on from there with an empty buffer.
            if (errno == E2BIG) continue;
            ++src;  // EILSEQ or EINVAL: skip the bad byte
            --srcLeft;
        }
    }
    return out;
}

// White space is ASCII here, so a no-break space stays as text and no byte of a multi-byte UTF-8
// character can match.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Null means the attribute is absent. The string belongs to the parse tree, so whatever outlives
// the parse has to be copied.
const char* attribute(const GumboElement& el, const char* name) {
    GumboAttribute* a = gumbo_get_attribute(&el.attributes, name);
    return a ? a->value : nullptr;
}

// A size in points, or 0 for not given: "120px" gives 120, while "50%", "-5" and "auto" give 0.
// Large values are cut to 10000.
double dimension(const char* value) {
    if (!value) return 0;
    char* end = nullptr;
    double v = std::strtod(value, &end);
    if (end == value || v <= 0 || *end == '%') return 0;
    return std::min(v, 10000.0);
}

}  // namespace

// Carries the state of the walk. The block being built counts only while open_ is set, and it
// copies kind, level and indentation when it opens, so code that changes those must close the open
// block first.
class HtmlBuilder {
public:
    HtmlBuilder(HtmlDocument& doc) : doc_(doc) {}

    void walk(const GumboNode* node) {
        // The walk recurses, so nesting is limited to protect the stack: a node deeper than 400 is
        // left out with everything below it. The early return has to undo the increment, or later
        // siblings would count as deeper.
        if (++depth_ > 400) {
            --depth_;
            return;
        }
        switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                appendText(node->v.text.text);
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                element(node);
                break;
            case GUMBO_NODE_DOCUMENT:
                children(node->v.document.children);
                break;
            default:
                break;
        }
        --depth_;
    }

    void finish() { closeBlock(); }

private:
    void children(const GumboVector& v) {
        for (unsigned i = 0; i < v.length; ++i) walk(static_cast<const GumboNode*>(v.data[i]));
    }

    // Joins the raw text below a node without touching the open block, for titles and button
    // labels that must not appear as page text as well.
    static std::string textOf(const GumboNode* node) {
        std::string t;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            t = node->v.text.text;
        } else if (node->type == GUMBO_NODE_ELEMENT) {
            const GumboVector& v = node->v.element.children;
            for (unsigned i = 0; i < v.length; ++i) t += textOf(static_cast<const GumboNode*>(v.data[i]));
        }
        return t;
    }

    // A space is written when a further character follows it, which drops white space at both
    // ends: "  Log \n in " becomes "Log in".
    static std::string collapsed(const std::string& s) {
        std::string r;
        bool space = false;
        for (char c : s) {
            if (isSpace(c)) {
                space = true;
            } else {
                if (space && !r.empty()) r += ' ';
                space = false;
                r += c;
            }
        }
        return r;
    }

    void element(const GumboNode* node) {
        const GumboElement& el = node->v.element;
        // Runs ahead of the switch, so an element that yields no block still leaves its anchors to
        // the next block that opens.
        for (const char* key : {"id", "name"}) {
            if (const char* v = attribute(el, key)) {
                if (*v) pendingAnchors_.emplace_back(v);
            }
        }
        switch (el.tag) {
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_NOSCRIPT:
            case GUMBO_TAG_TEMPLATE:
            case GUMBO_TAG_OBJECT:
            case GUMBO_TAG_EMBED:
            case GUMBO_TAG_SELECT:
            case GUMBO_TAG_TEXTAREA:
            case GUMBO_TAG_META:
            case GUMBO_TAG_LINK:
                return;
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_FRAME:
                frameBlock(el);
                return;
            case GUMBO_TAG_FORM: {
                closeBlock();
                // The form is stored before its children are walked, because their controls find
                // it by this index; the outer value comes back afterwards.
                int saved = form_;
                HtmlForm f;
                const char* action = attribute(el, "action");
                f.action = HtmlUrl::resolve(doc_.baseUrl_, action ? action : "");
                const char* method = attribute(el, "method");
                f.method = method && lower(method) == "post" ? "post" : "get";
                doc_.forms_.push_back(std::move(f));
                form_ = static_cast<int>(doc_.forms_.size()) - 1;
                children(el.children);
                closeBlock();
                form_ = saved;
                return;
            }
            case GUMBO_TAG_INPUT:
                input(el);
                return;
            case GUMBO_TAG_BUTTON: {
                const char* type = attribute(el, "type");
                // A button with another type sends nothing, so its label flows on as ordinary
                // text. A missing type counts as submit.
                if (type && lower(type) != "submit") {
                    children(el.children);
                    return;
                }
                control(HtmlBlockKind::Button, el, collapsed(textOf(node)));
                return;
            }
            case GUMBO_TAG_TITLE:
                if (doc_.title_.empty()) doc_.title_ = collapsed(textOf(node));
                return;
            case GUMBO_TAG_BASE:
                // The first base with an href wins. It affects addresses resolved from here on;
                // those resolved earlier stay as they are.
                if (const char* href = attribute(el, "href"); href && !baseSet_) {
                    doc_.baseUrl_ = HtmlUrl::resolve(doc_.baseUrl_, href);
                    baseSet_ = true;
                }
                return;
            case GUMBO_TAG_HEAD:
                children(el.children);
                return;
            case GUMBO_TAG_BR:
                lineBreak();
                return;
            case GUMBO_TAG_HR:
                closeBlock();
                // A rule takes no pending anchors; they wait for the next block.
                doc_.blocks_.emplace_back().kind = HtmlBlockKind::Rule;
                return;
            case GUMBO_TAG_IMG:
                image(el);
                return;
            case GUMBO_TAG_H1:
            case GUMBO_TAG_H2:
            case GUMBO_TAG_H3:
            case GUMBO_TAG_H4:
            case GUMBO_TAG_H5:
            case GUMBO_TAG_H6: {
                closeBlock();
                // Relies on Gumbo numbering H1 to H6 consecutively, so H3 gives 1 + 2 = 3.
                int level = 1 + static_cast<int>(el.tag - GUMBO_TAG_H1);
                HtmlBlockKind saved = kind_;
                int savedLevel = level_;
                kind_ = HtmlBlockKind::Heading;
                level_ = level;
                children(el.children);
                closeBlock();
                kind_ = saved;
                level_ = savedLevel;
                return;
            }
            case GUMBO_TAG_A: {
                std::string saved = href_;
                const char* href = attribute(el, "href");
                // The prefix is 11 characters long. Such a link, or one without href, leaves href_
                // as it was, so its text is plain unless an outer link encloses it.
                if (href && !lower(std::string_view(href).substr(0, 11)).starts_with("javascript:")) {
                    href_ = HtmlUrl::resolve(doc_.baseUrl_, href);
                }
                children(el.children);
                href_ = saved;
                return;
            }
            case GUMBO_TAG_B:
            case GUMBO_TAG_STRONG: {
                // Restoring the saved value rather than false keeps the text bold after a strong
                // element nested in a b element ends.
                bool saved = bold_;
                bold_ = true;
                children(el.children);
                bold_ = saved;
                return;
            }
            case GUMBO_TAG_I:
            case GUMBO_TAG_EM: {
                bool saved = italic_;
                italic_ = true;
                children(el.children);
                italic_ = saved;
                return;
            }
            case GUMBO_TAG_PRE: {
                closeBlock();
                bool saved = pre_;
                pre_ = true;
                children(el.children);
                // Restored before closing, because closeBlock does not trim while pre_ is on; this
                // way the line break at the end of the preformatted text goes.
                pre_ = saved;
                closeBlock();
                return;
            }
            case GUMBO_TAG_UL:
            case GUMBO_TAG_OL:
            case GUMBO_TAG_BLOCKQUOTE:
            case GUMBO_TAG_DD: {
                closeBlock();
                ++indent_;
                std::vector<int> savedCounter = counters_;
                // The top counter belongs to the innermost list: 0 means bullets, a positive value
                // is the next number. A bulleted list inside item 2 of a numbered one pushes 0,
                // and after it the outer list goes on with 3.
                counters_.push_back(el.tag == GUMBO_TAG_OL ? 1 : 0);
                children(el.children);
                counters_ = savedCounter;
                closeBlock();
                --indent_;
                return;
            }
            case GUMBO_TAG_LI: {
                closeBlock();
                std::string marker = "\u2022 ";
                if (!counters_.empty() && counters_.back() > 0)
                    marker = std::to_string(counters_.back()++) + ". ";
                // The marker itself opens the block, so an item without content still shows its
                // bullet or number.
                appendRaw(marker);
                children(el.children);
                closeBlock();
                return;
            }
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                // Cells of a row share one block, and the pending space keeps them apart: cells A
                // and B read "A B". Several pending spaces still give one.
                pendingSpace_ = true;
                children(el.children);
                pendingSpace_ = true;
                return;
            default:
                break;
        }
        if (isBlockTag(el.tag)) {
            closeBlock();
            children(el.children);
            closeBlock();
        } else {
            children(el.children);
        }
    }

    // Elements that start and end a block without further treatment. Headings, lists and
    // preformatted text are handled before this is asked; other tags let their children flow into
    // the current text.
    static bool isBlockTag(GumboTag tag) {
        switch (tag) {
            case GUMBO_TAG_P:
            case GUMBO_TAG_DIV:
            case GUMBO_TAG_SECTION:
            case GUMBO_TAG_ARTICLE:
            case GUMBO_TAG_HEADER:
            case GUMBO_TAG_FOOTER:
            case GUMBO_TAG_NAV:
            case GUMBO_TAG_ASIDE:
            case GUMBO_TAG_MAIN:
            case GUMBO_TAG_CENTER:
            case GUMBO_TAG_TABLE:
            case GUMBO_TAG_TR:
            case GUMBO_TAG_DL:
            case GUMBO_TAG_DT:
            case GUMBO_TAG_FIELDSET:
            case GUMBO_TAG_FIGURE:
            case GUMBO_TAG_FIGCAPTION:
            case GUMBO_TAG_ADDRESS:
            case GUMBO_TAG_BODY:
            case GUMBO_TAG_HTML:
                return true;
            default:
                return false;
        }
    }

    void frameBlock(const GumboElement& el) {
        const char* src = attribute(el, "src");
        if (!src || !*src) return;
        std::string url = HtmlUrl::resolve(doc_.baseUrl_, src);
        // Tested on the resolved address. Returning before closeBlock means a skipped frame does
        // not split the text around it.
        if (lower(url).starts_with("javascript:") || lower(url).starts_with("about:")) return;
        closeBlock();
        HtmlBlock b;
        b.kind = HtmlBlockKind::Frame;
        b.indent = indent_;
        b.src = std::move(url);
        // Skipped frames take no number, so a frame's number equals its position in frameSources.
        b.frame = frames_++;
        const char* title = attribute(el, "title");
        if (!title) title = attribute(el, "name");
        if (title) b.name = collapsed(title);
        b.anchors = std::move(pendingAnchors_);
        // A moved-from vector has no guaranteed content, so it is cleared before new anchors are
        // gathered.
        pendingAnchors_.clear();
        doc_.blocks_.push_back(std::move(b));
    }

    void input(const GumboElement& el) {
        std::string type = lower(attribute(el, "type") ? attribute(el, "type") : "text");
        const char* value = attribute(el, "value");
        if (type == "hidden") {
            const char* name = attribute(el, "name");
            // A hidden input has no block, so it counts only inside a form and with a name to
            // send.
            if (form_ >= 0 && name && *name)
                doc_.forms_[form_].controls.push_back({name, value ? value : "", -1});
            return;
        }
        if (type == "submit" || type == "image") {
            // The label is the value, then for want of one the alt text, then "Submit". An image
            // button with alt "Go" and no value shows "Go".
            std::string label = value ? value : (type == "image" ? "" : "Submit");
            if (label.empty() && attribute(el, "alt")) label = attribute(el, "alt");
            control(HtmlBlockKind::Button, el, label.empty() ? "Submit" : collapsed(label));
            return;
        }
        static const char* kTextTypes[] = {"text", "search", "password", "email", "number", "tel", "url"};
        // Other types, such as checkbox, radio or file, produce neither a block nor a control.
        if (std::find_if(std::begin(kTextTypes), std::end(kTextTypes),
                         [&](const char* t) { return type == t; }) == std::end(kTextTypes))
            return;
        control(HtmlBlockKind::Field, el, value ? value : "");
        // Safe to reach through back() because control has just appended this field's block.
        doc_.blocks_.back().secure = type == "password";
    }

    // A field or a button: a block of its own; a named field joins its form's controls.
    void control(HtmlBlockKind kind, const GumboElement& el, std::string value) {
        closeBlock();
        HtmlBlock b;
        b.kind = kind;
        b.indent = indent_;
        b.form = form_;
        if (const char* name = attribute(el, "name")) b.name = name;
        b.value = std::move(value);
        b.anchors = std::move(pendingAnchors_);
        pendingAnchors_.clear();
        // Taken before the append, so it is the position the block is about to get. The builder
        // only appends blocks, which keeps the number valid for the form.
        int index = static_cast<int>(doc_.blocks_.size());
        if (kind == HtmlBlockKind::Field && form_ >= 0 && !b.name.empty())
            doc_.forms_[form_].controls.push_back({b.name, b.value, index});
        doc_.blocks_.push_back(std::move(b));
    }

    void image(const GumboElement& el) {
        const char* src = attribute(el, "src");
        // An image without an address leaves the open block alone, so the text before and after it
        // stays together.
        if (!src || !*src) return;
        closeBlock();
        HtmlBlock b;
        b.kind = HtmlBlockKind::Image;
        b.indent = indent_;
        b.src = HtmlUrl::resolve(doc_.baseUrl_, src);
        if (const char* alt = attribute(el, "alt")) b.alt = collapsed(alt);
        b.width = dimension(attribute(el, "width"));
        b.height = dimension(attribute(el, "height"));
        b.href = href_;
        b.anchors = std::move(pendingAnchors_);
        pendingAnchors_.clear();
        doc_.blocks_.push_back(std::move(b));
    }

    // Opens a block at the first content rather than at the tag, so empty elements make none.
    // Pending anchors attach here.
    HtmlBlock& current() {
        if (!open_) {
            open_ = true;
            block_ = HtmlBlock{};
            block_.kind = kind_;
            block_.level = level_;
            block_.indent = indent_;
            block_.anchors = std::move(pendingAnchors_);
            pendingAnchors_.clear();
        }
        return block_;
    }

    void appendToRun(const std::string& piece) {
        HtmlBlock& b = current();
        // Adjacent text with the same style and link shares a run; a change in one of them starts
        // a new run.
        if (b.runs.empty() || b.runs.back().bold != bold_ || b.runs.back().italic != italic_ ||
            b.runs.back().href != href_) {
            b.runs.push_back(HtmlRun{"", bold_, italic_, href_});
        }
        b.runs.back().text += piece;
    }

    void appendRaw(const std::string& s) {
        appendToRun(s);
        pendingSpace_ = false;
        // After a marker such as "1. " the line counts as just begun, so white space at the start
        // of the item does not add a second space.
        atLineStart_ = s.ends_with(' ');
    }

    void appendText(const char* text) {
        // Preformatted text goes in as it stands, with its spaces and line breaks.
        if (pre_) {
            std::string s(text);
            if (!s.empty()) {
                appendToRun(s);
                atLineStart_ = s.back() == '\n';
            }
            return;
        }
        std::string word;
        for (const char* p = text; *p; ++p) {
            if (isSpace(*p)) {
                if (!word.empty()) {
                    appendToRun(word);
                    word.clear();
                }
                // White space is only noted here and written when another word follows, even one
                // in a later text node. "Hello " followed by a bold " world" thus gets one space,
                // and white space before a block's end gets none.
                pendingSpace_ = true;
                continue;
            }
            if (word.empty() && pendingSpace_) {
                // Must come before the word is appended. No space is written at the start of a
                // block or a line.
                if (open_ && !block_.runs.empty() && !atLineStart_) appendSpace();
                pendingSpace_ = false;
            }
            word += *p;
            atLineStart_ = false;
        }
        if (!word.empty()) appendToRun(word);
    }

    // A collapsed space between runs is never part of a link, so no underline spans it.
    void appendSpace() {
        HtmlRun& last = block_.runs.back();
        // Called with at least one run present. After plain text, or within one link, the space
        // joins the last run. Between a link and plain text it starts the plain run; between two
        // different links it becomes a run of its own without an address.
        if (last.href.empty() || last.href == href_) {
            last.text += ' ';
        } else if (href_.empty()) {
            appendToRun(" ");
        } else {
            block_.runs.push_back(HtmlRun{" ", last.bold, last.italic, ""});
        }
    }

    void lineBreak() {
        HtmlBlock& b = current();
        // A break may come before any text, so it makes a run to hold it. A block of nothing but
        // breaks is trimmed away on closing.
        if (b.runs.empty()) b.runs.push_back(HtmlRun{"", bold_, italic_, href_});
        b.runs.back().text += '\n';
        pendingSpace_ = false;
        atLineStart_ = true;
    }

    void closeBlock() {
        // Reset even when no block is open, so white space between two elements does not reach the
        // next block.
        pendingSpace_ = false;
        atLineStart_ = true;
        if (!open_) return;
        open_ = false;
        // Trims spaces and line breaks from the end, removing runs that become empty, until one
        // with text remains.
        while (!block_.runs.empty() && !pre_) {
            std::string& t = block_.runs.back().text;
            while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
            if (!t.empty()) break;
            block_.runs.pop_back();
        }
        if (block_.runs.empty()) {
            // The dropped block's anchors go back in front of newer ones, so they keep document
            // order and land on the next block.
            pendingAnchors_.insert(pendingAnchors_.begin(), block_.anchors.begin(), block_.anchors.end());
            return;
        }
        doc_.blocks_.push_back(std::move(block_));
    }

    HtmlDocument& doc_;
    HtmlBlock block_;
    bool open_ = false;
    HtmlBlockKind kind_ = HtmlBlockKind::Text;
    int level_ = 0;
    int indent_ = 0;
    int depth_ = 0;
    bool bold_ = false, italic_ = false, pre_ = false;
    // The first says white space was seen but not yet written; the second says a space here would
    // lead the line and is to be dropped.
    bool pendingSpace_ = false, atLineStart_ = true;
    bool baseSet_ = false;
    int form_ = -1;
    int frames_ = 0;
    std::string href_;
    std::vector<int> counters_;
    std::vector<std::string> pendingAnchors_;
};

HtmlDocument HtmlDocument::parse(std::string_view html, const std::string& pageUrl) {
    HtmlDocument doc;
    doc.baseUrl_ = pageUrl;
    std::string converted;
    // Bytes that already form UTF-8 are taken as such, whatever charset the page declares.
    if (!isValidUtf8(html)) {
        std::string charset = declaredCharset(html);
        // GB18030 extends GB2312 and GBK, so it decodes pages in either, and it is also the
        // fallback when nothing is declared.
        if (charset.empty() || charset == "gb2312" || charset == "gbk") charset = "gb18030";
        if (auto c = toUtf8(html, charset)) {
            converted = std::move(*c);
            // The view now points into converted, which is declared outside this block so that it
            // lives until parsing is done. With an unknown charset the bytes go to Gumbo
            // unchanged.
            html = converted;
        }
    }
    OutputPtr out(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
    if (!out) return doc;
    HtmlBuilder builder(doc);
    builder.walk(out->document);
    builder.finish();
    return doc;
}

std::vector<HtmlLink> HtmlDocument::links() const {
    std::vector<HtmlLink> links;
    for (auto& b : blocks_) {
        if (b.kind == HtmlBlockKind::Image) {
            if (!b.href.empty()) links.push_back({b.alt, b.href});
            continue;
        }
        // A frame still without content counts as one link to its address, labelled with its name
        // if it has one. Once filled, it contributes the links in its runs instead.
        if (b.kind == HtmlBlockKind::Frame && b.runs.empty()) {
            links.push_back({b.name.empty() ? b.src : b.name, b.src});
            continue;
        }
        for (auto& r : b.runs) {
            if (r.href.empty()) continue;
            std::string text = r.text;
            while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
            if (!links.empty() && &r != &b.runs.front() && (&r - 1)->href == r.href) {
                links.back().text += text;
            } else {
                links.push_back({text, r.href});
            }
        }
    }
    return links;
}

// The position in the result is the number to pass to setFrameContent.
std::vector<std::string> HtmlDocument::frameSources() const {
    std::vector<std::string> out;
    for (auto& b : blocks_) {
        if (b.kind == HtmlBlockKind::Frame) out.push_back(b.src);
    }
    return out;
}

void HtmlDocument::setFrameContent(int frame, std::vector<HtmlRun> runs) {
    for (auto& b : blocks_) {
        // Frame numbers are unique within a page, so the runs are moved out at most once; an
        // unknown number changes nothing.
        if (b.kind == HtmlBlockKind::Frame && b.frame == frame) b.runs = std::move(runs);
    }
}

// The match is exact, and when several elements share a name the first block in page order wins.
std::optional<size_t> HtmlDocument::blockForAnchor(std::string_view name) const {
    for (size_t i = 0; i < blocks_.size(); ++i) {
        for (auto& a : blocks_[i].anchors) {
            if (a == name) return i;
        }
    }
    return std::nullopt;
}

std::string HtmlDocument::plainText() const {
    std::string t;
    for (auto& b : blocks_) {
        if (b.kind == HtmlBlockKind::Image) {
            // Continuing here skips the line break below too, so an image without alt text leaves
            // no blank line; rules and valueless controls do the same.
            if (b.alt.empty()) continue;
            t += b.alt;
        } else if (b.kind == HtmlBlockKind::Rule) {
            continue;
        } else if (b.kind == HtmlBlockKind::Field || b.kind == HtmlBlockKind::Button) {
            if (b.value.empty()) continue;
            t += b.value;
        } else if (b.kind == HtmlBlockKind::Frame && b.runs.empty()) {
            t += b.name.empty() ? b.src : b.name;
        } else {
            t += b.text();
        }
        t += '\n';
    }
    return t;
}

}  // namespace ui
