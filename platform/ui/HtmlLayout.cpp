/*
 * Turns a parsed page into a flat list of positioned fragments, then paints that list and answers
 * questions about points on it. The layout walks the blocks from top to bottom with a running y,
 * and each kind of block adds its fragments and moves y past them. Text is cut into units,
 * measured, given the width that must stay beside each unit, and fed in order to a line builder
 * that appends straight to the result. Drawing and lookups only read the finished list, so a new
 * width or a newly known image size needs another layout.
 */
#include "ui/HtmlLayout.h"

#include <algorithm>
#include <string_view>

#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"

namespace ui {

namespace {

// The clamp keeps the index inside the table: level 0 gives 32 and level 9 gives 10.72.
double headingSize(int level) {
    static const double sizes[] = {32, 24, 18.72, 16, 13.28, 10.72};
    return sizes[std::clamp(level, 1, 6) - 1];
}

// Chinese text's line-breaking marks. Closing marks (the pause and stop marks, closing brackets and
// quotes, the ellipsis) never begin a line; opening brackets and quotes never end one.
bool isClosingMark(char32_t c) {
    // The search compares whole code points, so c must be a decoded character, not half of a
    // surrogate pair.
    static constexpr std::u32string_view marks = U"、。，．：；？！）］｝」』】》〉〕〗〙〛〞〟”’…‥｠｣､｡";
    return marks.find(c) != std::u32string_view::npos;
}

bool isOpeningMark(char32_t c) {
    static constexpr std::u32string_view marks = U"（［｛「『【《〈〔〖〘〚〝“‘｟｢";
    return marks.find(c) != std::u32string_view::npos;
}

// The text must not be empty; flowRuns skips empty units before asking.
char32_t firstCharacter(std::u16string_view text) {
    size_t n = 1;
    return gfx::unicode::characterAt(text, 0, &n);
}

// The text must not be empty, or size() - 1 would wrap around. When it ends in a surrogate pair,
// the start moves back one code unit so that the whole character is decoded.
char32_t lastCharacter(std::u16string_view text) {
    size_t at = text.size() - 1;
    if (at > 0 && gfx::unicode::isLowSurrogate(text[at]) && gfx::unicode::isHighSurrogate(text[at - 1])) --at;
    size_t n = 1;
    return gfx::unicode::characterAt(text, at, &n);
}

// The smallest piece that is placed whole if a line can hold it: a word, one CJK character, one
// space or a newline. `run` indexes the runs it was cut from and so picks its style; a newline has
// no text.
struct Unit {
    std::u16string text;
    size_t run = 0;
    bool space = false;
    bool newline = false;
};

// Collects one line at a time in line_, with x_ the width used so far. Fragments reach out_ only
// when their line ends, because their y depends on the tallest ascender in the line. Units must be
// added in reading order and finish called last, or the final line is lost.
class LineFlow {
public:
    LineFlow(std::vector<HtmlFragment>& out, double left, double width, double top)
        : out_(out), left_(left), width_(width), y_(top) {}

    // `w` is the unit's width; `marksAfter` the width of what follows it with no break allowed in between
    // (closing marks after it, or what an opening mark at its end opens), which goes down with it when the
    // line has no room for it but a line of its own has.
    void add(const Unit& u, double w, double marksAfter, const HtmlFragment& style) {
        auto& m = gfx::TextMeasurer::shared();
        // A newline ends the line even when nothing is on it, so two in a row leave a blank line
        // in this style's font.
        if (u.newline) {
            endLine(style.font);
            return;
        }
        // Spaces are dropped at the start of a line and never cause a break themselves. One may
        // run past the width, and endLine trims it if it ends up last. The x_ > 0 test stops an
        // overwide unit from ending a line that is still empty.
        if (u.space && x_ == 0) return;
        if (!u.space && x_ > 0 && !fits(w, marksAfter)) endLine(style.font);
        // A unit wider than a whole line is split between characters. With a width of 100 and
        // characters of 30, three fit and the fourth, which would reach 120, starts the next line.
        // Only the last piece touches what follows the unit, so only it carries marksAfter.
        if (!u.space && w > width_) {
            for (size_t i = 0; i < u.text.size(); ++i) {
                size_t n = 1;
                gfx::unicode::characterAt(u.text, i, &n);
                std::u16string piece = u.text.substr(i, n);
                double pw = m.widthOfText(piece, style.font);
                const bool last = i + n == u.text.size();
                if (x_ > 0 && !fits(pw, last ? marksAfter : 0)) endLine(style.font);
                place(piece, pw, u.run, style);
                // The loop adds one itself, so this skips the rest of a surrogate pair.
                i += n - 1;
            }
            return;
        }
        place(u.text, w, u.run, style);
    }

    // Ends the block; returns the y below its last line.
    double finish(const gfx::Font& font) {
        // Text that ended with a newline has already closed its line, so no extra one is added
        // here; with no units at all y comes back unchanged.
        if (!line_.empty()) endLine(font);
        return y_;
    }

private:
    // Whether a piece of width w goes on the current line: it fits, and so do the marks after it, unless
    // they would not fit with it on any line.
    bool fits(double w, double marksAfter) const {
        // With a width of 100 and x_ at 80, a piece of 16 fits alone, but with a mark of 16 it
        // would reach 112. Both fit on a fresh line, so the answer is no and they move down
        // together. Were marksAfter 90, no line could hold the two, so the piece stays.
        if (x_ + w > width_) return false;
        return marksAfter <= 0 || x_ + w + marksAfter <= width_ || w + marksAfter > width_;
    }

    void place(const std::u16string& text, double w, size_t run, const HtmlFragment& style) {
        // Neighbouring pieces of one run grow a single fragment, so a link's words on a line are
        // drawn, underlined and hit as one. lastRun_ may be left over from the previous line,
        // which is why the empty test comes first.
        if (!line_.empty() && lastRun_ == run && line_.back().href == style.href) {
            line_.back().text += text;
            line_.back().frame.size.width += w;
        } else {
            HtmlFragment f = style;
            f.text = text;
            // Only x and width are known yet; endLine fills in y and height.
            f.frame = gfx::Rect(left_ + x_, 0, w, 0);
            line_.push_back(std::move(f));
        }
        lastRun_ = run;
        x_ += w;
    }

    void endLine(const gfx::Font& font) {
        auto& m = gfx::TextMeasurer::shared();
        // Trailing spaces can span several fragments, so one that becomes empty is dropped and the
        // trimming goes on with the one before it. Each space gives back the width it added,
        // keeping underlines and link areas tight to the text.
        while (!line_.empty()) {
            auto& t = line_.back().text;
            while (!t.empty() && t.back() == u' ') {
                t.pop_back();
                line_.back().frame.size.width -= m.widthOfText(u" ", line_.back().font);
            }
            if (!t.empty()) break;
            line_.pop_back();
        }
        double ascent = 0, descent = 0;
        // An empty line has no fragments to measure, so it takes its height from the font passed
        // in.
        if (line_.empty()) {
            ascent = m.ascender(font);
            descent = m.lineHeight(font) - ascent;
        }
        for (auto& f : line_) {
            f.ascender = m.ascender(f.font);
            ascent = std::max(ascent, f.ascender);
            descent = std::max(descent, m.lineHeight(f.font) - f.ascender);
        }
        for (auto& f : line_) {
            // Puts all fragments on one baseline. With ascenders of 15 and 12 on a line at y 100,
            // the tops are 100 and 103 and both baselines fall at 115.
            f.frame.origin.y = y_ + ascent - f.ascender;
            f.frame.size.height = m.lineHeight(f.font);
            out_.push_back(std::move(f));
        }
        line_.clear();
        y_ += ascent + descent;
        x_ = 0;
    }

    std::vector<HtmlFragment>& out_;
    std::vector<HtmlFragment> line_;
    double left_, width_, y_;
    double x_ = 0;
    size_t lastRun_ = 0;
};

// Cuts the runs into units in reading order. A word never crosses into the next run, because each
// unit is measured and drawn in its own run's font.
std::vector<Unit> unitsOf(const std::vector<HtmlRun>& runs) {
    std::vector<Unit> units;
    for (size_t r = 0; r < runs.size(); ++r) {
        std::u16string text = gfx::unicode::utf16(runs[r].text);
        std::u16string word;
        auto flush = [&] {
            if (!word.empty()) units.push_back({word, r, false, false});
            word.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t c = text[i];
            size_t n = 1;
            char32_t ch = gfx::unicode::characterAt(text, i, &n);
            if (c == u'\n') {
                flush();
                units.push_back({u"", r, false, true});
            } else if (c == u' ' || c == u'\t') {
                // A tab becomes a plain space, and repeated spaces stay separate units; nothing is
                // collapsed here.
                flush();
                units.push_back({u" ", r, true, false});
            } else if (gfx::unicode::isCJK(ch)) {
                // The word so far is closed first, then the character becomes a unit of its own,
                // so a line may break on either side of it.
                flush();
                word = text.substr(i, n);
                flush();
            } else {
                word += text.substr(i, n);
            }
            i += n - 1;
        }
        flush();
    }
    return units;
}

}  // namespace

namespace {

// Lays runs out as lines from y; returns the bottom of the last line.
double flowRuns(std::vector<HtmlFragment>& out, const std::vector<HtmlRun>& runs, const gfx::Font& font,
                size_t block, int frame, double left, double avail, double y) {
    LineFlow flow(out, left, avail, y);
    size_t before = out.size();
    std::vector<HtmlFragment> styles(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        const HtmlRun& run = runs[r];
        HtmlFragment& style = styles[r];
        // The block's own boldness is kept, so a plain run inside a heading is still bold.
        style.font = font.fontWithTraits(font.isBold() || run.bold, run.italic);
        style.href = run.href;
        style.underline = !run.href.empty();
        style.color = run.href.empty() ? gfx::Color::blackColor() : HtmlLayout::linkColor();
        style.block = block;
        style.frameIndex = frame;
    }
    const std::vector<Unit> units = unitsOf(runs);
    std::vector<double> widths(units.size(), 0);
    auto& m = gfx::TextMeasurer::shared();
    for (size_t i = 0; i < units.size(); ++i)
        if (!units[i].newline) widths[i] = m.widthOfText(units[i].text, styles[units[i].run].font);
    // Walking back, the width of what must stay on the line with each unit: a unit is held to the next
    // one when that begins with a closing mark or when it ends with an opening mark.
    std::vector<double> marksAfter(units.size(), 0);
    // Goes backwards because each entry builds on the one after it. For a character and two
    // closing marks, each a unit 16 wide, the first mark gets 16 and the character 32, so all
    // three stay together. With fewer than two units the loop does not run.
    for (size_t i = units.size(); i-- > 1;) {
        const Unit& unit = units[i - 1];
        const Unit& next = units[i];
        // A space or newline ends the chain, since the line may break there.
        if (unit.space || unit.newline || unit.text.empty() || next.space || next.newline ||
            next.text.empty())
            continue;
        if (isClosingMark(firstCharacter(next.text)) || isOpeningMark(lastCharacter(unit.text)))
            marksAfter[i - 1] = widths[i] + marksAfter[i];
    }
    for (size_t i = 0; i < units.size(); ++i)
        flow.add(units[i], widths[i], marksAfter[i], styles[units[i].run]);
    y = flow.finish(font);
    for (size_t i = before; i < out.size(); ++i) {
        out[i].block = block;
        out[i].frameIndex = frame;
    }
    return y;
}

}  // namespace

// Fragments are added in block order, which topOfBlock relies on.
HtmlLayout HtmlLayout::layout(const HtmlDocument& doc, double width, const ImageSize& imageSize) {
    HtmlLayout result;
    double y = kMargin;
    bool first = true;
    const auto& blocks = doc.blocks();
    for (size_t bi = 0; bi < blocks.size(); ++bi) {
        const HtmlBlock& b = blocks[bi];
        // Indentation stops growing at eight levels, so left is at most 8 + 24 * 8 = 200. The
        // available width never drops below 20, so in a very narrow view content runs past the
        // right edge instead of getting a zero or negative width.
        double left = kMargin + kIndent * std::min(b.indent, 8);
        double avail = std::max(width - left - kMargin, 20.0);
        gfx::Font font = b.kind == HtmlBlockKind::Heading ? gfx::Font::boldSystemFont(headingSize(b.level))
                                                          : gfx::Font::systemFont(kBodyFontSize);
        // Space goes above a block, not below it, and the first block gets none. A level 1 heading
        // gets 32 * 0.67 = 21.44, other kinds of block get 8.
        double gap = b.kind == HtmlBlockKind::Heading ? font.pointSize() * 0.67 : kMargin;
        if (!first) y += gap;
        first = false;
        switch (b.kind) {
            case HtmlBlockKind::Rule: {
                HtmlFragment f;
                f.kind = HtmlFragmentKind::Rule;
                f.frame = gfx::Rect(left, y, avail, 1);
                f.color = gfx::Color::lightGrayColor();
                f.block = bi;
                result.fragments_.push_back(f);
                y += 1;
                break;
            }
            case HtmlBlockKind::Image: {
                // The block's own size wins, and zero or less counts as not given. A single
                // missing side follows the loaded image's proportions: width 100 with a loaded 400
                // by 200 gives height 50. With no usable size the block adds no fragment.
                gfx::Size natural{b.width, b.height};
                std::optional<gfx::Size> loaded = imageSize ? imageSize(b.src) : std::nullopt;
                if (loaded && loaded->width > 0 && loaded->height > 0) {
                    if (natural.width <= 0 && natural.height <= 0) {
                        natural = *loaded;
                    } else if (natural.width <= 0) {
                        natural.width = natural.height * loaded->width / loaded->height;
                    } else if (natural.height <= 0) {
                        natural.height = natural.width * loaded->height / loaded->width;
                    }
                }
                if (natural.width <= 0 || natural.height <= 0) {
                    y -= gap;
                    break;
                }
                if (natural.width > avail) {
                    // Height is scaled first because it needs the old width: 800 by 400 in a space
                    // of 400 becomes 400 by 200.
                    natural.height *= avail / natural.width;
                    natural.width = avail;
                }
                HtmlFragment f;
                f.kind = HtmlFragmentKind::Image;
                f.frame = gfx::Rect(left, y, natural.width, natural.height);
                f.src = b.src;
                f.href = b.href;
                f.block = bi;
                result.fragments_.push_back(f);
                y += natural.height;
                break;
            }
            case HtmlBlockKind::Field:
            case HtmlBlockKind::Button: {
                HtmlFragment f;
                f.kind = b.kind == HtmlBlockKind::Field ? HtmlFragmentKind::Field : HtmlFragmentKind::Button;
                f.font = gfx::Font::systemFont(kBodyFontSize);
                f.block = bi;
                double w = std::min(avail, kFieldWidth);
                if (f.kind == HtmlFragmentKind::Button) {
                    f.text = gfx::unicode::utf16(b.value);
                    // The label gets 12 of padding on each side, unless the available width cuts
                    // the button short.
                    w = std::min(avail, gfx::TextMeasurer::shared().widthOfText(f.text, f.font) + 24);
                    f.ascender = f.font.ascender();
                }
                f.frame = gfx::Rect(left, y, w, kControlHeight);
                result.fragments_.push_back(f);
                y += kControlHeight;
                break;
            }
            case HtmlBlockKind::Frame: {
                HtmlFragment box;
                box.kind = HtmlFragmentKind::FrameBox;
                box.color = gfx::Color::lightGrayColor();
                box.block = bi;
                box.frameIndex = b.frame;
                // The box goes in before its content so that it is drawn underneath. It is
                // remembered by index because flowRuns appends to the same vector, which may move
                // its elements. Its frame is set last, once the content's height is known.
                size_t boxIndex = result.fragments_.size();
                result.fragments_.push_back(box);
                double top = y;
                y += kMargin;
                std::vector<HtmlRun> runs = b.runs;
                bool placeholder = runs.empty();
                if (placeholder)
                    runs.push_back(HtmlRun{b.name.empty() ? b.src : b.name, false, false, b.src});
                y = flowRuns(result.fragments_, runs, font, bi, placeholder ? -1 : b.frame, left + kMargin,
                             std::max(avail - 2 * kMargin, 20.0), y);
                y += kMargin;
                result.fragments_[boxIndex].frame = gfx::Rect(left, top, avail, y - top);
                break;
            }
            case HtmlBlockKind::Text:
            case HtmlBlockKind::Heading:
                y = flowRuns(result.fragments_, b.runs, font, bi, -1, left, avail, y);
                break;
        }
    }
    // A page without blocks is still 16 high, the two margins.
    result.height_ = y + kMargin;
    return result;
}

std::string HtmlLayout::linkAtPoint(gfx::Point p) const {
    for (auto& f : fragments_) {
        if (!f.href.empty() && f.frame.contains(p)) return f.href;
    }
    return {};
}

// The pointer leads into this layout's own list, so it must not be kept after the layout is
// replaced or destroyed. Plain text and frame boxes are passed over, so a link inside a frame is
// found even though its box comes first.
const HtmlFragment* HtmlLayout::fragmentAtPoint(gfx::Point p) const {
    for (auto& f : fragments_) {
        bool active =
            !f.href.empty() || f.kind == HtmlFragmentKind::Button || f.kind == HtmlFragmentKind::Field;
        if (active && f.frame.contains(p)) return &f;
    }
    return nullptr;
}

std::optional<double> HtmlLayout::topOfBlock(size_t block) const {
    for (auto& f : fragments_) {
        // A block that left no fragments, such as an image of unknown size, answers with the top
        // of the next block that has some; there is no answer when none follows.
        if (f.block >= block) return f.frame.y();
    }
    return std::nullopt;
}

size_t HtmlLayout::draw(
    gfx::Canvas& canvas, const gfx::Rect& visible,
    const std::function<std::shared_ptr<gfx::Image>(const std::string& src)>& image) const {
    size_t drawn = 0;
    for (auto& f : fragments_) {
        // Only the vertical range is tested, and a fragment that just touches the edge is still
        // drawn.
        if (f.frame.maxY() < visible.minY() || f.frame.minY() > visible.maxY()) continue;
        ++drawn;
        switch (f.kind) {
            case HtmlFragmentKind::Rule:
                canvas.fillRect(f.frame, f.color);
                break;
            case HtmlFragmentKind::Image:
                if (image) canvas.drawImage(image(f.src), f.frame);
                break;
            case HtmlFragmentKind::FrameBox:
                canvas.strokeRect(f.frame, f.color, 1);
                break;
            case HtmlFragmentKind::Field:
                canvas.fillRect(f.frame, gfx::Color::whiteColor());
                canvas.strokeRect(f.frame, gfx::Color::grayColor(), 1);
                break;
            case HtmlFragmentKind::Button: {
                canvas.fillLinearGradient(f.frame, gfx::Color::white(0.97), gfx::Color::white(0.82), 4);
                canvas.strokeRoundedRect(f.frame, 4, gfx::Color::grayColor(), 1);
                // Centres one line of text in the button: at height 30 and line height 20 it
                // starts 5 below the top.
                double lh = f.font.lineHeight();
                canvas.drawTextInRect(
                    f.text,
                    gfx::Rect(f.frame.x(), f.frame.y() + (f.frame.height() - lh) / 2, f.frame.width(), lh),
                    f.font, gfx::Color::blackColor(), gfx::TextAlignment::Center, gfx::LineBreakMode::Clip,
                    1);
                break;
            }
            case HtmlFragmentKind::Text:
                canvas.drawString(f.text, f.frame.origin, f.font, f.color);
                if (f.underline) {
                    // The frame's top plus the ascender is the baseline, so the line runs 1.5
                    // below it.
                    double y = f.frame.y() + f.ascender + 1.5;
                    canvas.drawLine({f.frame.minX(), y}, {f.frame.maxX(), y}, f.color, 1);
                }
                break;
        }
    }
    return drawn;
}

}  // namespace ui
