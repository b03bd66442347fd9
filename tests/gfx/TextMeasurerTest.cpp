#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/FixedTextMeasurer.h"
#include "gfx/Font.h"
#include "gfx/LineBreaks.h"
#include "gfx/PangoFonts.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "gfx/Unicode.h"

namespace {

using gfx::FixedTextMeasurer;
using gfx::Font;
using gfx::LineBreakMode;
using gfx::PangoTextMeasurer;
using gfx::Size;
using gfx::TextMeasurer;
namespace unicode = gfx::unicode;

const std::u16string kChapter =
    u"　　话说天下大势，分久必合，合久必分。周末七国分争，并入于秦。及秦灭之后，楚、汉分争，又并入于汉。"
    u"Latin text, with digits 0123456789 and “quotes”.\n　　汉朝自高祖斩白蛇而起义，一统天下。🌸";

TEST(PangoTextMeasurerTest, CachedWidthsSumLikeMeasuringEachTime) {
    PangoTextMeasurer m;
    for (Font font : {Font::systemFont(18), Font::boldSystemFont(14), Font::fontWithNameSize("Arial", 12),
                      Font::fontWithNameSize("Times New Roman", 20)}) {
        double cold = 0, warm = 0, uncached = 0;
        for (char16_t u : kChapter) cold += m.widthOfCharacter(u, font);
        for (char16_t u : kChapter) warm += m.widthOfCharacter(u, font);
        for (char16_t u : kChapter) {
            if (u == u'\n') continue;
            bool surrogate = u >= 0xD800 && u <= 0xDFFF;
            uncached += m.measureUncached(surrogate ? 0xFFFD : u, font);
        }
        EXPECT_DOUBLE_EQ(cold, uncached) << font.family();
        EXPECT_DOUBLE_EQ(warm, uncached) << font.family();
    }
}

// Measuring a text's missing characters together gives each the width it has alone, whatever the
// neighbours: scripts that join or combine, marks, emoji, control and separator characters.
TEST(PangoTextMeasurerTest, CharactersMeasuredTogetherAreAsWideAsEachAlone) {
    const std::u16string text =
        u"汉字，。？！“”：「」…—　Latin Wfi ffl 0123 éé\u0301 \u0915\u094D\u0937 \u0633\u0644\u0627\u0645 "
        u"\U0001F600\U0001F468\u200D\U0001F469 \t\r\u2028\u2029\u0007\u00AD\u200B\uFEFF\xA0\U00020000\xD800x";
    for (const Font& font :
         {Font::systemFont(18), Font::boldSystemFont(13), Font::fontWithNameSize("Serif", 22)}) {
        PangoTextMeasurer m;
        TextMeasurer::FontWidths& widths = m.widthsOf(font);
        m.measureMissing(text, widths);
        for (size_t i = 0; i < text.size();) {
            size_t units;
            const char32_t c = unicode::characterAt(text, i, &units);
            i += units;
            EXPECT_TRUE(widths.has(c)) << std::hex << uint32_t(c);
            EXPECT_DOUBLE_EQ(widths.width(c), m.measureUncached(c, font))
                << font.family() << " U+" << std::hex << uint32_t(c);
        }
    }
}

TEST(PangoTextMeasurerTest, FontsKeepTheirOwnWidthsInTheCache) {
    PangoTextMeasurer m;
    double small = m.widthOfCharacter(u'汉', Font::systemFont(10));
    double large = m.widthOfCharacter(u'汉', Font::systemFont(20));
    EXPECT_NEAR(large, 2 * small, 0.05);
    EXPECT_GT(m.widthOfCharacter(u'W', Font::boldSystemFont(20)),
              m.widthOfCharacter(u'i', Font::boldSystemFont(20)));
    EXPECT_EQ(m.widthOfCharacter(u'\n', Font::systemFont(20)), 0);
}

// The line metrics come from the faces' extents without the text library's own metrics, which lay out
// a sample text to find an average width: they are the library's, to the unit, for every kind of font
// the screens use.
TEST(PangoTextMeasurerTest, LineMetricsAreTheTextLibrarysOwn) {
    PangoTextMeasurer m;
    PangoContext* context = pango_font_map_create_context(gfx::pangofonts::fontMap());
    gfx::pangofonts::configure(context);
    for (const Font& font :
         {Font::systemFont(10), Font::systemFont(13), Font::systemFont(17), Font::systemFont(18.5),
          Font::boldSystemFont(13), Font::boldSystemFont(20), Font::italicSystemFont(15),
          Font::fontWithNameSize("Helvetica", 12), Font::fontWithNameSize("Arial-BoldMT", 14),
          Font::fontWithNameSize("Times New Roman", 16), Font::fontWithNameSize("Unknown Family", 11)}) {
        auto desc = gfx::pangofonts::describe(font);
        PangoFontMetrics* fm =
            pango_context_get_metrics(context, desc.get(), pango_context_get_language(context));
        EXPECT_EQ(m.ascender(font), pango_font_metrics_get_ascent(fm) / double(PANGO_SCALE)) << font.family();
        EXPECT_EQ(m.descender(font), -pango_font_metrics_get_descent(fm) / double(PANGO_SCALE))
            << font.family();
        EXPECT_EQ(m.lineHeight(font), pango_font_metrics_get_height(fm) / double(PANGO_SCALE))
            << font.family() << " " << font.pointSize();
        pango_font_metrics_unref(fm);
    }
    g_object_unref(context);
}

TEST(PangoTextMeasurerTest, ChineseCharacterIsOneEmAndMetricsArePlausible) {
    PangoTextMeasurer m;
    Font font = Font::systemFont(18);
    EXPECT_NEAR(m.widthOfCharacter(u'国', font), 18, 0.5);
    // Latin fonts fall back to the system font for CJK.
    EXPECT_NEAR(m.widthOfCharacter(u'国', Font::fontWithNameSize("Helvetica", 18)), 18, 0.5);
    EXPECT_GT(m.ascender(font), 0);
    EXPECT_LT(m.descender(font), 0);
    EXPECT_GE(m.lineHeight(font), m.ascender(font) - m.descender(font) - 0.01);
    EXPECT_LT(m.lineHeight(font), 18 * 1.6);
}

// A Pango measurer that counts what it measures, and can name another key for what it keeps.
class CountingPangoMeasurer : public PangoTextMeasurer {
public:
    explicit CountingPangoMeasurer(std::string key = {}) : key_(std::move(key)) {}
    int measured = 0;

protected:
    std::string keptKey() const override { return key_.empty() ? PangoTextMeasurer::keptKey() : key_; }
    double measureCharacter(char32_t character, const Font& font) override {
        ++measured;
        return PangoTextMeasurer::measureCharacter(character, font);
    }
    void measureCharacters(const std::vector<char32_t>& characters, const Font& font,
                           std::vector<double>& widths) override {
        measured += int(characters.size());
        PangoTextMeasurer::measureCharacters(characters, font, widths);
    }

private:
    std::string key_;
};

// What one run measured comes back in the next without measuring: every width and line metric the
// same to the bit, fonts the second run did not ask for kept again for a third.
TEST(PangoTextMeasurerTest, KeptMeasuresComeBackWithoutMeasuringAgain) {
    const Font body = Font::systemFont(18), bold = Font::boldSystemFont(14), title = Font::systemFont(21);
    PangoTextMeasurer first;
    for (const Font& font : {body, bold}) {
        first.widthOfText(kChapter, font);
        for (char16_t u : kChapter) first.widthOfCharacter(u, font);
    }
    first.lineHeight(body);
    first.lineHeight(title);
    EXPECT_TRUE(first.measuredSinceKept());
    const std::string bytes = first.kept();
    ASSERT_FALSE(bytes.empty());

    CountingPangoMeasurer second;
    ASSERT_TRUE(second.takeKept(bytes));
    for (const Font& font : {body, bold}) {
        for (char16_t u : kChapter)
            EXPECT_EQ(second.widthOfCharacter(u, font), first.widthOfCharacter(u, font));
        EXPECT_EQ(second.widthOfText(kChapter, font), first.widthOfText(kChapter, font));
    }
    EXPECT_EQ(second.lineHeight(body), first.lineHeight(body));
    EXPECT_EQ(second.ascender(body), first.ascender(body));
    EXPECT_EQ(second.descender(body), first.descender(body));
    EXPECT_EQ(second.measured, 0);
    EXPECT_FALSE(second.measuredSinceKept());

    second.widthOfCharacter(u'龘', body);
    EXPECT_EQ(second.measured, 1);
    EXPECT_TRUE(second.measuredSinceKept());
    CountingPangoMeasurer third;
    ASSERT_TRUE(third.takeKept(second.kept()));
    EXPECT_EQ(third.lineHeight(title), first.lineHeight(title));
    EXPECT_EQ(third.widthOfCharacter(u'龘', body), second.widthOfCharacter(u'龘', body));
    EXPECT_EQ(third.widthOfText(kChapter, bold), first.widthOfText(kChapter, bold));
    EXPECT_EQ(third.measured, 0);
}

// Measures kept by another build or against other fonts, or bytes cut short or damaged, are refused
// whole: nothing is taken and the measurer measures as it would have.
TEST(PangoTextMeasurerTest, KeptMeasuresUnderAnotherKeyOrDamagedAreRefused) {
    const Font font = Font::systemFont(16);
    const std::u16string text = u"天下大势 Aa1";
    PangoTextMeasurer first;
    first.widthOfText(text, font);
    first.lineHeight(font);
    const std::string bytes = first.kept();
    ASSERT_FALSE(bytes.empty());

    std::vector<std::pair<std::string, std::string>> refused;
    for (size_t n = 0; n < bytes.size(); ++n)
        refused.emplace_back("cut at " + std::to_string(n), bytes.substr(0, n));
    refused.emplace_back("a byte more", bytes + '\0');
    std::string nan = bytes;
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(&nan[nan.size() - sizeof notANumber], &notANumber, sizeof notANumber);
    refused.emplace_back("a width that is no number", nan);
    std::string header = bytes;
    header[0] ^= 1;
    refused.emplace_back("another header", header);
    for (const auto& [what, damaged] : refused) {
        SCOPED_TRACE(what);
        CountingPangoMeasurer m;
        EXPECT_FALSE(m.takeKept(damaged));
        EXPECT_EQ(m.widthOfText(text, font), first.widthOfText(text, font));
        EXPECT_GT(m.measured, 0);
    }

    CountingPangoMeasurer otherBuild("another build");
    EXPECT_FALSE(otherBuild.takeKept(bytes));
    otherBuild.widthOfText(text, font);
    EXPECT_GT(otherBuild.measured, 0);

    // A measurer that cannot name what its measures depend on keeps nothing.
    FixedTextMeasurer fixed;
    fixed.widthOfText(text, font);
    EXPECT_EQ(fixed.kept(), "");
    EXPECT_FALSE(fixed.takeKept(bytes));
}

TEST(FontTest, NamedFontsMapToInstalledFamilies) {
    struct Case {
        const char* name;
        const char* family;
        bool bold;
    } cases[] = {
        {"Arial", "Liberation Sans", false},
        {"Helvetica", "Liberation Sans", false},
        {"Helvetica-Bold", "Liberation Sans", true},
        {"Arial-BoldMT", "Liberation Sans", true},
        {"Times New Roman", "Liberation Serif", false},
        {"STHeitiSC-Medium", "WenQuanYi Micro Hei", false},
        {"", "WenQuanYi Micro Hei", false},
    };
    for (const auto& c : cases) {
        Font f = Font::fontWithNameSize(c.name, 15);
        EXPECT_EQ(f.family(), c.family) << c.name;
        EXPECT_EQ(f.isBold(), c.bold) << c.name;
        EXPECT_EQ(f.pointSize(), 15);
    }
    EXPECT_EQ(Font(), Font::systemFont(17));
}

// Text the drawing layer measures counts its code units as stored indices do: each ill-formed
// sequence, a cut-off character included, is one U+FFFD, not one per byte.
TEST(UnicodeTest, BrokenBytesBecomeOneReplacementEach) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xE4\xB8", u"\uFFFD"},
        {"\xE4\xB8\xAD\xE4\xB8", u"中\uFFFD"},
        {"a\xF0\x9F\x98", u"a\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xE4\xB8"
         "a",
         u"\uFFFDa"},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::unicode::utf16(c.in), c.out) << testing::PrintToString(c.in);
}

class TextMeasurerFixedLayoutTest : public ::testing::Test {
protected:
    std::shared_ptr<FixedTextMeasurer> measurer = std::make_shared<FixedTextMeasurer>();
    gfx::TextMeasurerScope scope{measurer};
    Font font = Font::systemFont(10);  // CJK 10, other 5, line 12
};

TEST_F(TextMeasurerFixedLayoutTest, SharedMeasurerIsTheInstalledOne) {
    EXPECT_EQ(&gfx::TextMeasurer::shared(), measurer.get());
    EXPECT_DOUBLE_EQ(font.lineHeight(), 12);
}

TEST_F(TextMeasurerFixedLayoutTest, WordWrapKeepsWordsWholeAndCharacterWrapFillsLines) {
    struct Case {
        std::u16string text;
        double width;
        LineBreakMode mode;
        Size expected;
        std::vector<std::u16string> lines;
    } cases[] = {
        // "hello world" is 55 wide; word wrap puts "world" on line 2, character wrap cuts it.
        {u"hello world", 40, LineBreakMode::WordWrap, {25, 24}, {u"hello", u"world"}},
        {u"hello world", 40, LineBreakMode::CharacterWrap, {40, 24}, {u"hello wo", u"rld"}},
        // A space that reaches the edge hangs there; the next line starts with the word after it.
        {u"hello  world", 27, LineBreakMode::WordWrap, {25, 24}, {u"hello", u"world"}},
        // A word longer than the line breaks by character even in word wrap.
        {u"abcdefghij", 30, LineBreakMode::WordWrap, {30, 24}, {u"abcdef", u"ghij"}},
        // CJK breaks between any two characters in both modes.
        {u"一二三四五", 30, LineBreakMode::WordWrap, {30, 24}, {u"一二三", u"四五"}},
        {u"一二三四五", 30, LineBreakMode::CharacterWrap, {30, 24}, {u"一二三", u"四五"}},
        // A character that exactly fills the line stays on it.
        {u"一二三", 30, LineBreakMode::WordWrap, {30, 12}, {u"一二三"}},
        // Newlines always break; an empty paragraph is an empty line.
        {u"ab\n\ncd", 100, LineBreakMode::WordWrap, {10, 36}, {u"ab", u"", u"cd"}},
        // Latin word after CJK moves whole to the next line.
        {u"中文abc", 30, LineBreakMode::WordWrap, {20, 24}, {u"中文", u"abc"}},
        // A line of Chinese text never begins with a comma or a full stop: the character ahead of the mark
        // goes down with it. Character wrap cuts where the width says.
        {u"一二三，四五", 30, LineBreakMode::WordWrap, {30, 36}, {u"一二", u"三，四", u"五"}},
        {u"一二三。", 30, LineBreakMode::WordWrap, {20, 24}, {u"一二", u"三。"}},
        {u"一二三，四五", 30, LineBreakMode::CharacterWrap, {30, 24}, {u"一二三", u"，四五"}},
    };
    auto& m = *measurer;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(m.sizeOfText(c.text, font, {c.width, 1000}, c.mode), c.expected);
        auto lines = m.layoutLines(c.text, font, c.width, c.mode);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(c.text.substr(lines[i].start, lines[i].length), c.lines[i]) << i;
    }
}

TEST_F(TextMeasurerFixedLayoutTest, HeightLimitsTheLinesAndTruncationShowsAnEllipsis) {
    auto& m = *measurer;
    std::u16string text = u"一二三四五六七八九十";
    EXPECT_EQ(m.sizeOfText(text, font, {30, 25}, LineBreakMode::WordWrap), (Size{30, 24}));
    EXPECT_EQ(m.sizeOfText(text, font, {30, 11}, LineBreakMode::WordWrap),
              (Size{30, 12}));  // at least one line

    auto tail = m.layoutLines(text, font, 30, LineBreakMode::TailTruncation, 1);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_TRUE(tail[0].truncated);
    EXPECT_EQ(tail[0].truncatedText, u"一二…");
    EXPECT_EQ(tail[0].length, text.size());
    auto head = m.layoutLines(text, font, 30, LineBreakMode::HeadTruncation, 1);
    EXPECT_EQ(head[0].truncatedText, u"…九十");
    auto middle = m.layoutLines(text, font, 50, LineBreakMode::MiddleTruncation, 1);
    EXPECT_EQ(middle[0].truncatedText, u"一二…九十");
    EXPECT_LE(middle[0].width, 50);

    // Clip keeps the rest of the paragraph on the last line, cut off at the edge.
    auto clip = m.layoutLines(text, font, 30, LineBreakMode::Clip, 2);
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[1].start, 3u);
    EXPECT_EQ(clip[1].length, 7u);
    EXPECT_FALSE(clip[1].truncated);

    // Text that fits is never truncated.
    auto fits = m.layoutLines(u"一二", font, 30, LineBreakMode::TailTruncation, 1);
    EXPECT_FALSE(fits[0].truncated);
}

TEST_F(TextMeasurerFixedLayoutTest, SizesOfOneLineAndOfEmptyText) {
    auto& m = *measurer;
    EXPECT_EQ(m.sizeOfText(std::u16string_view(), font, {100, 100}, LineBreakMode::WordWrap), (Size{0, 0}));
    EXPECT_EQ(m.sizeOfText(std::string_view("ab中"), font), (Size{20, 12}));
    // UTF-8 and UTF-16 agree, ill-formed UTF-8 included.
    EXPECT_EQ(m.sizeOfText(std::string_view("\xff\xfe"), font), m.sizeOfText(u"\uFFFD\uFFFD", font));
    // A surrogate pair lays out as one character.
    EXPECT_EQ(m.widthOfText(u"🌸", font), 5);
    EXPECT_EQ(m.widthOfCharacter(u"🌸"[0], font) + m.widthOfCharacter(u"🌸"[1], font), 10);
}

TEST_F(TextMeasurerFixedLayoutTest, ZeroWidthIsUnlimitedAndNarrowWidthStillMakesProgress) {
    auto& m = *measurer;
    EXPECT_EQ(m.layoutLines(u"一二三四", font, 0, LineBreakMode::WordWrap).size(), 1u);
    auto lines = m.layoutLines(u"一二三", font, 1, LineBreakMode::CharacterWrap);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(TextMeasurerFixedLayoutTest, AttributedTextMeasuresEachRangeInItsFont) {
    gfx::AttributedText t;
    t.text = u"一二三四";
    t.font = font;
    t.runs.push_back({1, 2, Font::systemFont(20), gfx::Color::redColor()});
    auto lines = measurer->layoutLines(t, 1000, LineBreakMode::WordWrap);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].width, 10 + 20 + 20 + 10);
    auto wrapped = measurer->layoutLines(t, 35, LineBreakMode::WordWrap);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0].length, 2u);
}

}  // namespace

namespace {

// The lines of text laid out in width, as texts.
std::vector<std::u16string> linesOf(TextMeasurer& m, std::u16string_view text, const Font& font,
                                    double width) {
    std::vector<std::u16string> out;
    for (const auto& l : m.layoutLines(text, font, width, LineBreakMode::WordWrap))
        out.emplace_back(text.substr(l.start, l.length));
    return out;
}

constexpr std::u16string_view kClosingMarks[] = {u"，", u"。", u"、", u"；", u"：", u"？", u"！", u"）",
                                                 u"》", u"」", u"』", u"】", u"〉", u"”",  u"’",  u"…"};
constexpr std::u16string_view kOpeningMarks[] = {u"（", u"《", u"「", u"『", u"【", u"〈", u"“", u"‘"};

// Each mark at the edge of a label: a closing mark where it would begin the second line, an opening one
// where it would end the first. The fixed-advance measurer of layout tests breaks as the real one does.
TEST(LineBreakingTest, NoLineBeginsWithAClosingMarkNorEndsWithAnOpeningOne) {
    const Font font = Font::systemFont(10);
    const std::shared_ptr<TextMeasurer> measurers[] = {std::make_shared<FixedTextMeasurer>(),
                                                       std::make_shared<PangoTextMeasurer>()};
    for (const auto& m : measurers) {
        SCOPED_TRACE(dynamic_cast<PangoTextMeasurer*>(m.get()) ? "real measurer" : "fixed measurer");
        auto check = [&](const std::u16string& text, double width) -> std::vector<std::u16string> {
            SCOPED_TRACE(unicode::utf8(text));
            const auto lines = linesOf(*m, text, font, width);
            EXPECT_GE(lines.size(), 2u) << "the text does not fit on one line";
            std::u16string joined;
            for (size_t k = 0; k < lines.size(); ++k) {
                joined += lines[k];
                EXPECT_LE(m->widthOfText(lines[k], font), width) << k;
                for (auto mark : kClosingMarks)
                    EXPECT_FALSE(k > 0 && lines[k].starts_with(mark))
                        << "line " << k << " begins with a mark";
                for (auto mark : kOpeningMarks)
                    EXPECT_FALSE(k + 1 < lines.size() && lines[k].ends_with(mark)) << "line " << k << " ends "
                                                                                   << "with a mark";
            }
            EXPECT_EQ(unicode::utf8(joined), unicode::utf8(text)) << "every character is on a line";
            return lines;
        };
        for (auto mark : kClosingMarks) {
            const std::u16string text = u"一二三" + std::u16string(mark) + u"四五六";
            const auto lines = check(text, m->widthOfText(u"一二三", font));
            // The character ahead of the mark goes down with it.
            if (lines.size() >= 2) {
                EXPECT_EQ(unicode::utf8(lines[0]), "一二");
                EXPECT_TRUE(lines[1].starts_with(u"三" + std::u16string(mark)));
            }
        }
        for (auto mark : kOpeningMarks) {
            const std::u16string text = u"一二" + std::u16string(mark) + u"三四五";
            check(text, m->widthOfText(u"一二" + std::u16string(mark), font));
        }
        // Brackets go to the next line with what they open, and close on the line of what they hold.
        EXPECT_EQ(linesOf(*m, u"一二《三四》", font, m->widthOfText(u"一二《", font)),
                  (std::vector<std::u16string>{u"一二", u"《三", u"四》"}));
        // A comment ending in a title: the closing bracket does not stand alone on the last line.
        EXPECT_EQ(linesOf(*m, u"推荐《官道沉浮》", font, m->widthOfText(u"推荐《官道沉浮", font)),
                  (std::vector<std::u16string>{u"推荐《官道沉", u"浮》"}));
    }
}

// A layout takes a break between two ideographs as given and asks the rules about the stretch between
// such pairs only: over texts of every kind of character a label holds, both answer as the rules do for
// the whole text.
TEST(LineBreakingTest, AskingAboutAStretchAnswersAsTheWholeTextDoes) {
    const std::u16string texts[] = {
        kChapter.substr(0, kChapter.find(u'\n')),
        u"他说：“你好，世界。”然后走了……（注）「甲」『乙』【丙】〈丁〉‘戊’！？；、推荐《官道沉浮》",
        u"第12章 价格￥100，约3.5元/千字；100%好评 (beta) well-known “words” e.g. a.b/c 2024年12月",
        u"中文 English混排  两个空格　全角空格\t制表 🌸花🌸 \U0001F1E8\U0001F1F3旗 e\u0301音 一\u200B二",
        u"abcdefghijklmnopqrstuvwxyz",
        u"一二三四五六七八九十",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(unicode::utf8(text));
        std::vector<char> whole;
        gfx::lineBreaks(text, whole);
        ASSERT_EQ(whole.size(), text.size());
        EXPECT_FALSE(whole[0]);
        gfx::LineBreakFinder finder;
        finder.reset(text);
        // Asked from the end back, as a layout asks, and then in order (answers kept from the first).
        for (size_t k = text.size() - 1; k > 0; --k)
            EXPECT_EQ(finder.mayBreakBefore(k), whole[k] != 0)
                << k << " " << unicode::utf8(text.substr(k - 1, 2));
        gfx::LineBreakFinder fresh;
        fresh.reset(text);
        for (size_t k = 1; k < text.size(); ++k) {
            EXPECT_EQ(fresh.mayBreakBefore(k), whole[k] != 0) << k;
            if (gfx::alwaysBreaksBetween(text[k - 1], text[k])) {
                EXPECT_TRUE(whole[k]) << k;
            }
        }
        EXPECT_TRUE(finder.mayBreakBefore(text.size())) << "the paragraph's end";
    }
}

// Latin text breaks after spaces and hyphens, never inside a word unless the word is wider than the line;
// Chinese between any two ideographs; a space at the edge hangs off the line.
TEST(LineBreakingTest, LatinBreaksAfterSpacesAndHyphensAndChineseBetweenIdeographs) {
    FixedTextMeasurer m;  // CJK 10, other 5
    const Font font = Font::systemFont(10);
    const struct {
        std::u16string text;
        double width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"well-known words", 40, {u"well-", u"known", u"words"}},
        {u"中文English混排", 40, {u"中文", u"English", u"混排"}},
        // A space before a closing mark is no place to break either.
        {u"一二 ，三", 30, {u"一", u"二 ，", u"三"}},
        {u"一二三四五六", 40, {u"一二三四", u"五六"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(unicode::utf8(c.text));
        EXPECT_EQ(linesOf(m, c.text, font, c.width), c.lines);
    }
}

}  // namespace
