// Cutting chapter text into display lines with fixed advances (CJK 1 em, anything else half an em),
// and drawing the lines of one page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "gfx/FixedTextMeasurer.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurerScope.h"
#include "reader/CutPage.h"
#include "reader/TurnLabel.h"
#include "reader/TurnLabelLineInfo.h"
#include "service/SingletonState.h"
#include "tests/support/TempHome.h"

namespace {

using Lines = std::vector<TurnLabelLineInfo>;

}  // namespace

// Stands outside the unnamed namespace because the test library finds it by argument-dependent
// lookup, in the namespace of TurnLabelLineInfo itself. A failed comparison of lists then reads as
// pairs such as (0, 15).
void PrintTo(const TurnLabelLineInfo& line, std::ostream* os) {
    *os << "(" << line.startIndex() << ", " << line.lineLength() << ")";
}

namespace {

// The unit may be longer than one code unit, so the result has unit.size() times count of them. A
// count of zero gives an empty string.
std::u16string repeat(std::u16string_view unit, int count) {
    std::u16string out;
    for (int k = 0; k < count; ++k) out += unit;
    return out;
}

// Remembers the breadcrumb at each character measured.
class BreadcrumbMeasurer : public gfx::FixedTextMeasurer {
public:
    // One entry for each call of measureCharacter, in call order. Nothing clears it, so it gathers
    // over all the cuts of one test.
    std::vector<std::string> crumbs;

protected:
    double measureCharacter(char32_t character, const gfx::Font& font) override {
        // The breadcrumb has to be read here, in the middle of a cut, because the cut replaces it
        // with the caller's name before it returns.
        crumbs.push_back(SingletonState::sharedStateInstance().error_class());
        return FixedTextMeasurer::measureCharacter(character, font);
    }
};

class CutPageTest : public ::testing::Test {
protected:
    // The expected lines of the tests are worked out for 18 points, so a test that needs another
    // size sets it after this.
    void SetUp() override {
        fnd::Defaults::resetStandard();
        fnd::Defaults::standard().setString("FontSize", "18");
    }
    void TearDown() override { fnd::Defaults::resetStandard(); }

    // Copies the list out of the pointer, so tests compare lines by value. "Test" is the caller's
    // name the cut leaves in the breadcrumb.
    Lines cut(std::u16string_view text) { return *CutPage::sharedCutPage().resolveFromFunc(text, "Test"); }

    folia::test::TempHome home_;
    std::shared_ptr<BreadcrumbMeasurer> measurer_ = std::make_shared<BreadcrumbMeasurer>();
    // Declared after measurer_ because members are initialised in that order and the scope takes
    // the measurer. It is also destroyed first.
    gfx::TextMeasurerScope scope_{measurer_};
};

struct CutCase {
    const char* name;
    std::u16string text;
    // The start and length of each expected line, in UTF-16 code units.
    Lines lines;
};

// At 18 points a CJK character is 18 wide and any other 9, so sixteen CJK or thirty-two Latin
// characters make exactly the 288-point line.
std::vector<CutCase> cutCases() {
    // Fifteen CJK characters are 270 wide, so whatever follows them is the character that meets
    // the limit of 288.
    const std::u16string fifteen = repeat(u"字", 15);
    // A character that brings the width to 288 begins the next line, unless it is the last one: 31
    // Latin characters make 279 and the 32nd would make 288, hence {0, 31}. A hanging mark may
    // stay as long as it ends within 295. After fifteen CJK characters "。" ends at 288 and stays,
    // but a following "”", 9 wide, would end at 297, so both marks and the character ahead move
    // down and the first line keeps 14.
    std::vector<CutCase> cases = {
        {"empty text", u"", {}},
        {"a newline at the end adds no line", u"abc\n", {{0, 3}}},
        {"empty paragraphs are lines of length 0", u"\n\nabc", {{0, 0}, {1, 0}, {2, 3}}},
        {"a newline starts the width again",
         repeat(u"字", 10) + u"\n" + repeat(u"字", 10),
         {{0, 10}, {11, 10}}},
        {"the last character closes the line at the limit", repeat(u"字", 16), {{0, 16}}},
        {"a character reaching 288 begins the next line", repeat(u"字", 17), {{0, 15}, {15, 2}}},
        {"Latin text is cut by character, not by word",
         u"The quick brown fox jumps over the lazy dog",
         {{0, 31}, {31, 12}}},
        {"marks at the limit hang and the next line starts with its own width",
         fifteen + u"。" + repeat(u"字", 17),
         {{0, 16}, {16, 15}, {31, 2}}},
        // Lines are drawn from 25 points on a page 320 wide: 295 points to the screen's edge.
        {"a second mark that would cross the screen's edge takes the first and the character ahead down",
         fifteen + u"。”" + repeat(u"字", 17),
         {{0, 14}, {14, 16}, {30, 4}}},
        {"a mark that would cross the screen's edge takes the character ahead onto the next line",
         fifteen + u"a。字字",
         {{0, 15}, {15, 4}}},
        {"a mark below the limit is an ordinary character",
         repeat(u"字", 14) + u"，字字",
         {{0, 15}, {15, 2}}},
        {"<br> and <br/> become line breaks", u"甲<br>乙<br/>丙", {{0, 1}, {2, 1}, {4, 1}}},
        {"tags in capitals and other tags stay text", u"甲<BR>乙<p>丙<br />", {{0, 16}}},
        {"a surrogate pair is one character and is never split",
         fifteen + u"\U00020000字",
         {{0, 15}, {15, 3}}},
        {"a surrogate pair at the end closes the line",
         repeat(u"字", 16) + u"\U00020000",
         {{0, 15}, {15, 3}}},
        {"a trailing paragraph of two ideographic spaces is dropped", u"段落。\n\u3000\u3000", {{0, 3}}},
        {"two ideographic spaces inside the text stay", u"\u3000\u3000\n字", {{0, 2}, {3, 1}}},
        {"two ideographic spaces and more stay", u"段\n\u3000\u3000字", {{0, 1}, {2, 3}}},
    };
    for (const char16_t* mark : {u"，", u"。", u"？", u"！", u"："})
        cases.push_back(
            {"a full-width mark hangs at the limit", fifteen + mark + u"字字", {{0, 16}, {16, 2}}});
    // The "a" ends at 279 and the quote at 288, which is within the page, so the line takes 17
    // characters.
    cases.push_back({"a closing quote hangs at the limit", fifteen + u"a”字字", {{0, 17}, {17, 2}}});
    // This mark would end at 288 like the others, so it moves down only because it is not one of
    // the marks that hang.
    cases.push_back(
        {"any other mark at the limit begins the next line", fifteen + u"、字", {{0, 15}, {15, 2}}});
    return cases;
}

TEST_F(CutPageTest, CutsTheTableOfTexts) {
    for (const CutCase& c : cutCases()) {
        EXPECT_EQ(cut(c.text), c.lines) << c.name;
    }
}

// The surrogate pair counts as two units, so the first line is 3 long and the newline sits at 3.
// The second line starts at 4, while in the text as given, with its five-unit tag, it would start
// at 8. Indices are therefore usable only with the replaced text.
TEST_F(CutPageTest, IndicesCountCodeUnitsOfTheTextAfterTheTagsBecameNewlines) {
    std::u16string text = u"\U00020000甲<br/>乙乙";
    std::u16string shown = CutPage::replacingLineBreakTags(text);
    EXPECT_EQ(shown, u"\U00020000甲\n乙乙");
    Lines lines = cut(text);
    ASSERT_EQ(lines, (Lines{{0, 3}, {4, 2}}));
    EXPECT_EQ(shown.substr(size_t(lines[1].startIndex()), size_t(lines[1].lineLength())), u"乙乙");
}

TEST_F(CutPageTest, TakesUtf8ChapterTextAsWell) {
    // Positions count UTF-16 units here too: the first line is 3 long, although its characters
    // take 9 bytes.
    auto lines = CutPage::sharedCutPage().resolveFromFunc(std::string_view("第一行<br>第二行"), "Test");
    EXPECT_EQ(*lines, (Lines{{0, 3}, {4, 3}}));
}

TEST_F(CutPageTest, ACharacterWiderThanTheLineTakesALineOfItsOwn) {
    // At 300 points one CJK character is already past 288. The last character still joins the line
    // before it, which is why the final line holds two.
    fnd::Defaults::standard().setString("FontSize", "300");
    EXPECT_EQ(cut(u"甲乙丙"), (Lines{{0, 1}, {1, 2}})) << "no empty line before the first, the last closes";
    EXPECT_EQ(cut(u"甲\n乙丙丁"), (Lines{{0, 1}, {2, 1}, {3, 2}}));
}

TEST_F(CutPageTest, MeasuresInTheFontSizeOfTheSettingsAndEighteenWithoutOne) {
    fnd::Defaults::standard().setString("FontSize", "24");
    EXPECT_EQ(cut(repeat(u"字", 13)), (Lines{{0, 11}, {11, 2}})) << "12 at 24 points make 288";
    // An empty or zero size falls back to 18, where the sixteenth character reaches 288 and begins
    // the second line.
    for (const char* missing : {"", "0"}) {
        fnd::Defaults::standard().setString("FontSize", missing);
        EXPECT_EQ(cut(repeat(u"字", 17)), (Lines{{0, 15}, {15, 2}})) << "FontSize \"" << missing << "\"";
    }
    fnd::Defaults::standard().removeObjectForKey("FontSize");
    EXPECT_EQ(cut(repeat(u"字", 17)), (Lines{{0, 15}, {15, 2}})) << "no FontSize";
    EXPECT_EQ(CutPage::lineFont(), gfx::Font::systemFont(18));
}

TEST_F(CutPageTest, MarksItselfInTheBreadcrumbAndHandsBackTheCallersName) {
    // A name that differs from both expected ones, so a breadcrumb that was never set would show.
    SingletonState::sharedStateInstance().setError_class("Before");
    auto lines =
        CutPage::sharedCutPage().resolveFromFunc(std::u16string_view(u"甲乙丙"), "TurnPageViewController");
    EXPECT_EQ(lines->size(), 1u);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(measurer_->crumbs.empty());
    for (const auto& crumb : measurer_->crumbs) EXPECT_EQ(crumb, "CutPage_resolve");
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "TurnPageViewController");

    // Making a line also writes the name it is given into the breadcrumb, which is why the cut has
    // to restore its caller's name at the end.
    TurnLabelLineInfo line = TurnLabelLineInfo::lineAndLengthFromFunc(7, 3, "CutPage_resolve");
    EXPECT_EQ(line.startIndex(), 7);
    EXPECT_EQ(line.lineLength(), 3);
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "CutPage_resolve");
}

TEST_F(CutPageTest, EachResolveGivesANewListOfItsOwn) {
    auto first = CutPage::sharedCutPage().resolveFromFunc(std::u16string_view(u"甲"), "Test");
    auto second = CutPage::sharedCutPage().resolveFromFunc(std::u16string_view(u"甲"), "Test");
    // The pointers differ while the contents are equal, so a caller holding one list is not
    // affected by a later cut.
    EXPECT_NE(first, second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(&CutPage::sharedCutPage(), &CutPage::sharedCutPage());
}

// The label of one page, drawn into a bitmap; which line bands got ink tells which lines were drawn.
class TurnLabelTest : public ::testing::Test {
protected:
    static constexpr double kLineHeight = 28;

    TurnLabelTest() {
        // With a clear background only drawn text leaves pixels that are not transparent, and
        // inkedSlots relies on that.
        label_->setBackgroundColor(gfx::Color::clear());
        label_->setFont(gfx::Font::systemFont(18));
        label_->setTextColor(gfx::Color::rgb255(31, 30, 30));
        label_->setLineHeight(kLineHeight);
    }

    // first and last are positions in lines, not in content, and both ends are included.
    void show(std::u16string content, Lines lines, int first, int last) {
        label_->setContent(std::make_shared<const std::u16string>(std::move(content)));
        label_->setLineRanges(std::make_shared<TurnLabelLineArray>(std::move(lines)));
        label_->setFirstIndex(first);
        label_->setLastIndex(last);
    }

    // For each line slot of the page, whether anything was drawn in it.
    std::vector<bool> inkedSlots(int slots) {
        // Two pixels to the point, so a slot of 28 points covers 56 pixel rows.
        gfx::Surface surface(320, 200, 2);
        surface.clear(gfx::Color::clear());
        label_->drawRect(surface.canvas(), label_->bounds());
        std::vector<bool> inked(size_t(slots), false);
        for (int py = 0; py < surface.pixelHeight(); ++py) {
            for (int px = 0; px < surface.pixelWidth(); ++px) {
                if (surface.pixelAt(px, py).a == 0) continue;
                EXPECT_GE(px, int(TurnLabel::kLineLeft * 2)) << "lines begin 25 points in";
                // Pixel row 55 is point 27 and falls in slot 0, row 56 is point 28 and opens slot
                // 1. Ink below the slots asked for is ignored.
                int slot = int(py / 2 / kLineHeight);
                if (slot < slots) inked[size_t(slot)] = true;
            }
        }
        return inked;
    }

    std::shared_ptr<TurnLabel> label_ = ui::make<TurnLabel>(gfx::Rect{0, 0, 320, 200});
};

TEST_F(TurnLabelTest, DrawsEachLineInItsSlotAndKeepsTheSlotsOfEmptyParagraphs) {
    // The two empty lines draw nothing but still push the third line into slot 2.
    show(u"\n\n第三行", {{0, 0}, {1, 0}, {2, 3}}, 0, 2);
    EXPECT_EQ(inkedSlots(4), (std::vector<bool>{false, false, true, false}));
}

TEST_F(TurnLabelTest, DrawsFromTheFirstIndexOnward) {
    show(u"一\n二\n三\n四", {{0, 1}, {2, 1}, {4, 1}, {6, 1}}, 2, 3);
    EXPECT_EQ(inkedSlots(4), (std::vector<bool>{true, true, false, false}));
}

TEST_F(TurnLabelTest, DrawsNothingWithoutAPage) {
    const std::u16string text = u"一\n二";
    const Lines lines = {{0, 1}, {2, 1}};
    struct Case {
        const char* name;
        int first, last;
    };
    // Each pair spoils the range in one way while content and lines stay valid, so the blank page
    // comes from the indices alone.
    for (Case c : {Case{"first -1", -1, 1}, Case{"last -1", 0, -1}, Case{"last before first", 1, 0}}) {
        show(text, lines, c.first, c.last);
        EXPECT_EQ(inkedSlots(2), (std::vector<bool>{false, false})) << c.name;
    }
    show(u"", {}, 0, 0);
    EXPECT_EQ(inkedSlots(1), (std::vector<bool>{false})) << "an empty list";
    label_->setLineRanges(nullptr);
    label_->setContent(nullptr);
    EXPECT_EQ(inkedSlots(1), (std::vector<bool>{false})) << "no list and no content";
}

TEST_F(TurnLabelTest, SkipsLinesBeyondTheListAndRangesBeyondTheContent) {
    show(u"一\n二", {{0, 1}, {2, 1}}, 0, 5);
    EXPECT_EQ(inkedSlots(4), (std::vector<bool>{true, true, false, false})) << "last index past the list";
    // The second range would end at 7 in a content of 3 units. The fourth line is good and lands
    // in slot 3, so a bad range does not stop the drawing.
    show(u"一\n二", {{0, 1}, {2, 5}, {-1, 1}, {0, 1}}, 0, 3);
    EXPECT_EQ(inkedSlots(4), (std::vector<bool>{true, false, false, true}))
        << "a range past the content and a negative start are skipped, their slots kept";
}

TEST_F(TurnLabelTest, IgnoresTheLabelsOwnText) {
    // Neither content nor lines are set here, so any ink would come from the text of the base
    // label.
    label_->setText("不画");
    EXPECT_EQ(inkedSlots(1), (std::vector<bool>{false}));
}

}  // namespace
