#include "Corpus.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>

namespace sample {
namespace {

// The literary files of the fortune texts: the Tang and Song poetry anthologies. The third file,
// "chinese", is a miscellany of sayings, quotations and software-manual extracts, and is left out.
const char* const kLiteraryFiles[] = {"tang300", "song100"};

// Used when no fortune file can be read: a few paragraphs of plain narrative.
const char* const kBuiltInText[] = {
    "山路尽头有一座小镇，镇上的人都说，每到月圆之夜，远处的雪峰上会亮起一盏灯。少年背着旧书箱走进镇子的时候，"
    "天色已晚，街边的铺子一间间关了门，只有客栈的灯笼还在风里摇晃。",
    "掌柜是个胖胖的中年人，见他满身尘土，也不多问，只端来一碗热汤面。少年道了谢，低头吃面，听邻桌的客人说起山"
    "里的"
    "旧事：多年以前，有一位先生在峰顶读书，读到天明，灯便一直没有熄。",
    "第二天一早，少年沿着溪水往山里走。林间的雾气慢慢散开，鸟声清脆，石阶上长满了青苔。他走得不快，每走一段便"
    "停下"
    "来，把看到的东西记在本子上：一棵老松，一块刻着字的石头，一间塌了半边的草亭。",
    "到了半山腰，他遇见一位砍柴的老人。老人看了看他的书箱，笑着说：上山的人很多，能走到顶的人很少。少年问为什"
    "么，"
    "老人说：路不难走，难的是每天都肯再走一步。",
    "傍晚时分，雨落了下来。少年躲进一座破庙，生起一堆火，把湿透的书一页页摊开烤干。火光映着墙上斑驳的壁画，画"
    "里"
    "的人骑着白马，正往云里去。他看了很久，忽然觉得那条路和自己走的是同一条。",
    "夜深了，雨停了，天上露出几颗星。少年走出破庙，抬头望去，雪峰的方向果然有一点微光，不亮，却一直在那里。他"
    "想，"
    "或许那盏灯并不是为了照亮山顶，而是为了让山下的人知道，上面还有人在读书。",
    "后来的日子里，他在山中住了下来。白天帮老人砍柴挑水，夜里点灯读书。春去秋来，书箱里的书读完了，他便自己动"
    "手写，"
    "写山里的风，写溪边的石头，也写那些上山又下山的人。",
    "很多年以后，镇上的孩子们也开始说：每到月圆之夜，雪峰上会亮起一盏灯。只是没有人知道，点灯的人已经换了一个"
    "。",
};

// Reads the code point at `at`: returns it and moves `at` past it. Bytes that do not
// start a well-formed sequence are returned as themselves, one at a time.
char32_t nextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    if (at + static_cast<size_t>(length) > text.size()) length = 1;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
    for (int i = 1; i < length; ++i) cp = cp << 6 | (byte(at + static_cast<size_t>(i)) & 0x3f);
    at += static_cast<size_t>(length);
    return cp;
}

bool isIdeograph(char32_t cp) {
    return (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0x3400 && cp <= 0x4dbf);
}

// Removes terminal colour codes (ESC "[" ... letter) and other control characters.
std::string withoutControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1b) {
            if (i + 1 < text.size() && text[i + 1] == '[') {
                i += 2;
                while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
            }
            continue;
        }
        if (c == '\n') {
            out.push_back('\n');
        } else if (c == '\t') {
            out.push_back(' ');
        } else if (c == '<') {
            out += "〈";
        } else if (c == '>') {
            out += "〉";
        } else if (c >= 0x20 && c != 0x7f) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string trimmed(const std::string& line) {
    size_t start = 0;
    size_t end = line.size();
    while (start < end && line[start] == ' ') ++start;
    while (end > start && line[end - 1] == ' ') --end;
    // The ideographic space used for indentation.
    while (line.compare(start, 3, "　") == 0 && start + 3 <= end) start += 3;
    return line.substr(start, end - start);
}

// An attribution or a title line of the anthologies: "作者：..." or "作者:...", "《...》" and "题目:《...》".
bool isHeading(const std::string& line) {
    if (line.find("作者") != std::string::npos) return true;
    if (line.rfind("题目", 0) == 0) return true;
    return line.rfind("《", 0) == 0 && line.find("》") != std::string::npos;
}

// A line worth keeping: mostly Chinese.
bool isProse(const std::string& line) {
    if (line.empty() || line.rfind("--", 0) == 0 || line.rfind("——", 0) == 0) return false;
    size_t ideographs = 0;
    size_t others = 0;
    for (size_t at = 0; at < line.size();) {
        const char32_t cp = nextCodePoint(line, at);
        if (cp == ' ') continue;
        if (isIdeograph(cp) || (cp >= 0x3000 && cp <= 0x303f) || (cp >= 0xff00 && cp <= 0xffef) ||
            cp == 0x201c || cp == 0x201d) {
            ++ideographs;
        } else {
            ++others;
        }
    }
    return ideographs >= 4 && others * 5 <= ideographs;
}

// Whether the text ends a sentence: a full stop, question or exclamation mark, perhaps followed by
// closing quotation marks.
bool endsSentence(std::string_view text) {
    const auto endsWith = [&](std::string_view tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    while (endsWith("”") || endsWith("’") || endsWith("」") || endsWith("』")) text.remove_suffix(3);
    return endsWith("。") || endsWith("！") || endsWith("？");
}

// Characters the reading font draws: text with an ideograph outside the unified block (the extensions,
// compatibility ideographs) or a replacement character is left out.
bool drawable(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const char32_t cp = nextCodePoint(text, at);
        if ((cp >= 0x3400 && cp <= 0x4dbf) || (cp >= 0xf900 && cp <= 0xfaff) || cp >= 0x20000 || cp == 0xfffd)
            return false;
    }
    return true;
}

// The anthologies' verse lines to a stanza: a paragraph ends at a blank line, or after four lines at
// the end of a sentence.
constexpr size_t kLinesPerParagraph = 4;

// Converts traditional characters to simplified ones with the library's converter. A few characters
// that are standard simplified characters in their own right (俱, 姊, 沈, 著, 藉) are left as they are:
// the converter would turn them into other words.
class Simplifier {
public:
    Simplifier() {
        UErrorCode status = U_ZERO_ERROR;
        transliterator_.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("[^俱姊沈著藉];Traditional-Simplified"), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) transliterator_.reset();
    }
    bool ready() const { return transliterator_ != nullptr; }
    std::string operator()(const std::string& text) const {
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
        transliterator_->transliterate(unicode);
        std::string out;
        unicode.toUTF8String(out);
        return out;
    }

private:
    std::unique_ptr<icu::Transliterator> transliterator_;
};

}  // namespace

size_t characterCount(std::string_view utf8) {
    size_t count = 0;
    for (size_t at = 0; at < utf8.size();) {
        nextCodePoint(utf8, at);
        ++count;
    }
    return count;
}

std::string firstCharacters(std::string_view utf8, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < utf8.size(); ++n) nextCodePoint(utf8, at);
    return std::string(utf8.substr(0, at));
}

std::vector<std::string> sentencesOf(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = 0; at < text.size();) {
        nextCodePoint(text, at);
        if (!endsSentence(text.substr(0, at))) continue;
        // Closing quotation marks stay with their sentence.
        size_t end = at;
        for (std::string_view mark : {"”", "’", "」", "』"}) {
            if (text.compare(end, mark.size(), mark) == 0) end += mark.size();
        }
        if (end != at) continue;
        out.emplace_back(text.substr(start, end - start));
        start = end;
    }
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

void Corpus::add(const std::string& text) {
    Passage passage;
    std::string paragraph;
    size_t paragraphLines = 0;
    // Comment lines are whole sentences: they start after the end of one and end one themselves.
    bool atSentenceStart = true;
    const auto endParagraph = [&] {
        if (!paragraph.empty()) passage.push_back(std::move(paragraph));
        paragraph.clear();
        paragraphLines = 0;
    };
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        const std::string line =
            trimmed(text.substr(start, newline == std::string::npos ? std::string::npos : newline - start));
        if (line.empty()) {
            endParagraph();
        } else if (!isHeading(line) && isProse(line)) {
            paragraph += line;
            ++paragraphLines;
            const size_t n = characterCount(line);
            const bool ends = endsSentence(line);
            if (atSentenceStart && ends && n >= 8 && n <= 60) lines.push_back(line);
            atSentenceStart = ends;
            if (ends && paragraphLines >= kLinesPerParagraph) endParagraph();
        }
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    endParagraph();
    // A passage must read whole: it ends with the end of a sentence, and every character can be drawn.
    if (passage.empty() || !endsSentence(passage.back())) return;
    for (const auto& p : passage) {
        if (!drawable(p)) return;
    }
    // The anthologies hold a few stanzas twice (a poem in two collections, a refrain); a passage with a
    // paragraph already kept, or with one paragraph twice, is left out, so that no paragraph stands twice in
    // the corpus.
    std::set<std::string> own;
    for (const auto& p : passage) {
        if (paragraphs_.count(p) || !own.insert(p).second) return;
    }
    paragraphs_.merge(own);
    passages_.push_back(std::move(passage));
    lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void Corpus::finish() {
    // Phrases: the runs of ideographs of each kept line, each once.
    std::set<std::string> seen;
    for (const auto& line : lines_) {
        std::string run;
        size_t runLength = 0;
        const auto endRun = [&] {
            if (runLength >= 2 && runLength <= 8 && seen.insert(run).second) phrases_.push_back(run);
            run.clear();
            runLength = 0;
        };
        for (size_t at = 0; at < line.size();) {
            const size_t from = at;
            const char32_t cp = nextCodePoint(line, at);
            if (isIdeograph(cp)) {
                run.append(line, from, at - from);
                ++runLength;
            } else {
                endRun();
            }
        }
        endRun();
    }
}

Corpus Corpus::builtIn() {
    Corpus corpus;
    for (const char* paragraph : kBuiltInText) corpus.add(paragraph);
    // The built-in paragraphs are long; their sentences serve as comment lines.
    for (const char* paragraph : kBuiltInText) {
        for (const auto& sentence : sentencesOf(paragraph)) {
            if (characterCount(sentence) >= 8 && characterCount(sentence) <= 60)
                corpus.lines_.push_back(sentence);
        }
    }
    corpus.builtIn_ = true;
    corpus.finish();
    return corpus;
}

Corpus Corpus::load(const std::filesystem::path& folder) {
    Corpus corpus;
    const Simplifier simplified;
    if (!simplified.ready()) return builtIn();
    for (const char* name : kLiteraryFiles) {
        std::ifstream in(folder / name, std::ios::binary | std::ios::ate);
        if (!in) continue;
        std::string text(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
        in.seekg(0);
        if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) continue;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\n%\n", start);
            if (end == std::string::npos) end = text.size();
            corpus.add(simplified(withoutControls(text.substr(start, end - start))));
            start = end + 3;
        }
    }
    if (corpus.passages_.empty() || corpus.lines_.empty()) return builtIn();
    corpus.finish();
    if (corpus.phrases_.empty()) return builtIn();
    return corpus;
}

const Corpus& Corpus::installed() {
    static const Corpus corpus = load("/usr/share/games/fortunes");
    return corpus;
}

}  // namespace sample
