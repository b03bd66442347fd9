#pragma once
// Where the lines of a paragraph may break, by the Unicode line-breaking rules as the text library applies
// them to Chinese text, the way the phone's own text layout breaks its labels: between ideographs, after
// spaces and hyphens, never inside a Latin word, never before a closing mark (，。、；：？！）》」』】〉”’…)
// and never after an opening one (（《「『【〈“‘), so that no line begins or ends with one.
#include <string_view>
#include <vector>

namespace gfx {

// breaks[i] for i in [0, text.size()) says whether a line may begin at text[i] (never at 0, nor inside a
// surrogate pair); text holds no newline. The vector is reused, so that a caller's layout allocates once.
void lineBreaks(std::u16string_view text, std::vector<char>& breaks);

// Whether the rules let a line break between two code units whatever surrounds them: between two unified
// ideographs they always do, and no rule looks across such a pair (each rule that looks further than
// the characters beside a place looks through spaces, marks, numbers' separators or flags only).
inline bool alwaysBreaksBetween(char16_t before, char16_t after) {
    auto ideograph = [](char16_t u) { return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF); };
    return ideograph(before) && ideograph(after);
}

// The places a paragraph's lines may begin, found as a layout asks for them. Between two ideographs the
// answer is given; elsewhere only the stretch of text between the nearest pairs of ideographs around the
// place is analysed (the rules cannot look past those pairs), so that Chinese text, which a layout asks
// about at each line's end, is analysed a few characters at a time rather than whole.
class LineBreakFinder {
public:
    // The paragraph (no newline); it must outlive the finder's use.
    void reset(std::u16string_view paragraph);
    // Whether a line may begin at paragraph[k], 0 < k; true at the paragraph's end.
    bool mayBreakBefore(size_t k);

private:
    std::u16string_view text_;
    std::vector<signed char> known_;  // per code unit: -1 not yet analysed, else 0 or 1
    std::vector<char> window_;
};

}  // namespace gfx
