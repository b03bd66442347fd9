// The lines the reader cuts with the real fonts, kept in a file: the chapters of the sample library,
// a few texts with marks, Latin words and surrogate pairs, and long chapters of prose from the
// installed fortunes-zh files, each at the four font sizes of the settings, with the width cache
// filled and with it emptied. Any change to how chapters are measured or cut shows up here as the
// lines that moved. FOLIA_RECORD_LINES=1 writes the file anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "gfx/PangoTextMeasurer.h"
#include "gfx/TextMeasurerScope.h"
#include "reader/CutPage.h"
#include "tests/support/TempHome.h"

namespace {

const char* const kChapters = FOLIA_SOURCE_DIR "/tests/reader/data/pagination_chapters.txt";
const char* const kLines = FOLIA_SOURCE_DIR "/tests/reader/data/pagination_lines.txt";

struct Chapter {
    std::string name;
    std::u16string text;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fortunes file as a chapter: each of its lines a paragraph indented by two ideographic spaces and
// closed by "<br>", at most limit code units.
std::u16string proseChapter(const std::string& raw, size_t limit) {
    std::u16string out;
    std::u16string all = codec::utf16(raw);
    size_t from = 0;
    while (from < all.size() && out.size() < limit) {
        size_t end = all.find(u'\n', from);
        if (end == std::u16string::npos) end = all.size();
        std::u16string_view line = std::u16string_view(all).substr(from, end - from);
        if (!line.empty() && line != u"%") {
            out += u"\u3000\u3000";
            out += line;
            out += u"<br>";
        }
        from = end + 1;
    }
    if (out.size() > limit) {
        size_t cut = limit;
        // Never end between the halves of a surrogate pair.
        if (cut > 0 && out[cut - 1] >= 0xD800 && out[cut - 1] <= 0xDBFF) --cut;
        out.resize(cut);
    }
    return out;
}

std::vector<Chapter> chapters() {
    std::vector<Chapter> out;
    std::istringstream in(readAll(kChapters));
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        size_t tab = row.find('\t');
        if (tab == std::string::npos) continue;
        out.push_back({row.substr(0, tab), codec::utf16(row.substr(tab + 1))});
    }
    const struct {
        const char* name;
        const char* file;
        size_t limit;
    } prose[] = {
        {"tang300", "/usr/share/games/fortunes/tang300.u8", 40000},
        {"song100", "/usr/share/games/fortunes/song100.u8", 40000},
        {"chinese", "/usr/share/games/fortunes/chinese.u8", 30000},
    };
    for (const auto& p : prose) {
        std::string raw = readAll(p.file);
        if (!raw.empty()) out.push_back({p.name, proseChapter(raw, p.limit)});
    }
    return out;
}

// Every chapter's lines at every size: a header "= name size" and one "start length" row a line.
std::string cutAll(const std::vector<Chapter>& all, gfx::PangoTextMeasurer& measurer, bool cold) {
    std::string out;
    for (const char* size : {"16", "18", "20", "22"}) {
        fnd::Defaults::standard().setString("FontSize", size);
        for (const Chapter& chapter : all) {
            if (cold) measurer.clearCache();
            auto lines = CutPage::sharedCutPage().resolveFromFunc(std::u16string_view(chapter.text), "Test");
            out += "= " + chapter.name + " " + size + "\n";
            for (const auto& line : *lines)
                out += std::to_string(line.startIndex()) + " " + std::to_string(line.lineLength()) + "\n";
        }
    }
    return out;
}

// The first differing line of two texts, for a readable failure.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb, header;
    for (int row = 1;; ++row) {
        bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
        if (!ha && !hb) return "";
        if (ha && la.rfind("= ", 0) == 0) header = la;
        if (la != lb || ha != hb)
            return "row " + std::to_string(row) + " under \"" + header + "\": kept \"" + la + "\", cut \"" +
                   lb + "\"";
    }
}

class CutPageGoldenTest : public ::testing::Test {
protected:
    void SetUp() override { fnd::Defaults::resetStandard(); }
    void TearDown() override { fnd::Defaults::resetStandard(); }

    folia::test::TempHome home_;
    std::shared_ptr<gfx::PangoTextMeasurer> measurer_ = std::make_shared<gfx::PangoTextMeasurer>();
    gfx::TextMeasurerScope scope_{measurer_};
};

TEST_F(CutPageGoldenTest, CutsTheKeptLinesWithTheCacheFilledAndEmptied) {
    const std::vector<Chapter> all = chapters();
    ASSERT_FALSE(all.empty());
    const std::string cold = cutAll(all, *measurer_, true);
    const std::string warm = cutAll(all, *measurer_, false);
    if (const char* record = std::getenv("FOLIA_RECORD_LINES"); record && std::string(record) == "1") {
        std::ofstream(kLines, std::ios::binary) << cold;
        GTEST_SKIP() << "recorded " << kLines;
    }
    const std::string kept = readAll(kLines);
    ASSERT_FALSE(kept.empty()) << kLines;
    EXPECT_EQ(firstDifference(kept, cold), "") << "cache emptied";
    EXPECT_EQ(firstDifference(kept, warm), "") << "cache filled";
}

}  // namespace
