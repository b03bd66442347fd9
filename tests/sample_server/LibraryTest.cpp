/*
 * Checks the generated sample library and the poetry corpus behind it, from single helpers up to
 * package files read back by the reader's own code. Most tests read one shared, lazily built
 * library made from the default seed and a fixed moment, and build a further one only to vary the
 * seed, time, corpus or chapter length. Texts are judged by common helpers for script, opening
 * mark and sentence end, so a rule changed there applies to chapters, synopses, comments and
 * titles together. Expected values come from the library itself wherever two routes to the same
 * data can be compared, and from literals where book ids and sizes must stay put. The tests that
 * write files do so under a temporary home or service environment set up at their start.
 */
#include <gtest/gtest.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "Library.h"
#include "codec/Zip.h"
#include "foundation/Paths.h"
#include "reader/ReadLocalService.h"
#include "store/data.h"
#include "tests/service/ServiceTestEnv.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

// A fixed moment instead of the clock, so that ages and listings can be compared exactly. The
// listing test at the end relies on the server program using this same start.
constexpr long long kNow = sample::Library::kHeadlessStart;

std::string shownText(const std::string& text) {
    return sample::Library::shownText(text);
}

// The text in simplified characters, by the library's converter.
std::string simplified(const std::string& text) {
    // Built once on the first call, as creating the converter is repeated for no gain. The filter
    // in front of the rule name excludes five characters, which pass through unchanged because
    // they are also valid in simplified text.
    static const std::unique_ptr<icu::Transliterator> convert = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("[^俱姊沈著藉];Traditional-Simplified"), UTRANS_FORWARD, status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    // A converter that could not be made is recorded as a failure here. The text then comes back
    // unchanged, so the caller goes on without touching a null pointer.
    EXPECT_TRUE(convert);
    if (!convert) return text;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    convert->transliterate(unicode);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

bool startsWith(const std::string& text, const std::string& head) {
    // Also right for a text shorter than the head: compare clamps the length, so "ab" against
    // "abc" is unequal and gives false.
    return text.compare(0, head.size(), head) == 0;
}

// Whether the text ends a sentence: 。！？ perhaps followed by a closing quotation mark.
bool endsASentence(std::string text) {
    // Each of these marks takes three bytes in UTF-8, hence the steps of three. The quotes are
    // tried in this order and removed at most once each, so "好。’”" loses ” first, then ’, and is
    // left ending in 。.
    for (const char* quote : {"”", "’", "」", "』"}) {
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, quote) == 0) text.resize(text.size() - 3);
    }
    for (const char* end : {"。", "！", "？"}) {
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, end) == 0) return true;
    }
    return false;
}

// Text that reads as literature: no Latin letter or digit, and it starts with a word, not with a mark.
void expectLiterary(const std::string& text) {
    // Searching bytes for ASCII is sound in UTF-8, since the bytes of a multibyte character are
    // all above 127 and cannot be taken for a letter or digit.
    EXPECT_EQ(text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos)
        << text.substr(0, 300);
    // These are marks that close or divide a sentence, so one at the start means the text was cut
    // in the middle. Opening quotation marks are not in the list and may begin a text.
    for (const char* mark : {"，", "。", "、", "；", "：", "！", "？", "”", "）", "》"})
        EXPECT_FALSE(startsWith(text, mark)) << text.substr(0, 300);
    // Converting text that is already simplified changes nothing, so equality shows that no
    // traditional character is left.
    EXPECT_EQ(simplified(text), text) << text.substr(0, 300);
}

// The payload of a package file: the blocks after the signature without their filler bytes.
std::optional<std::string> payloadOf(const std::string& file) {
    // The signature is 17 bytes long, and a file that does not begin with it gives no payload
    // rather than an empty one.
    const std::string signature = "foliareaderbag1.0";
    if (file.compare(0, signature.size(), signature) != 0) return std::nullopt;
    std::string payload;
    // Blocks are 129 bytes apart, of which 128 are payload and the last is filler. append stops at
    // the end of the file, so a short last block is taken whole: of 17 + 129 + 10 bytes, offset 17
    // gives 128 bytes, offset 146 gives 10, and the payload is 138.
    for (size_t at = signature.size(); at < file.size(); at += 129) payload.append(file, at, 128);
    return payload;
}

const sample::Library& library() {
    // Built on first use and shared by the tests in this process. It is const, so no test can
    // alter what another one sees.
    static const sample::Library shared(sample::Library::kDefaultSeed, kNow);
    return shared;
}

TEST(LibraryTest, TheSameSeedGivesTheSameLibraryAndAnotherSeedOtherTexts) {
    const sample::Library again(sample::Library::kDefaultSeed, kNow);
    EXPECT_EQ(again.listing(), library().listing());
    const sample::Book& book = *library().book("10001");
    // The first two chapters, one in the middle and one near the end, so that a generator whose
    // output depended on the order of calls would show up.
    for (int n : {1, 2, 50, 96}) {
        EXPECT_EQ(again.chapterText(*again.book("10001"), n), library().chapterText(book, n));
        EXPECT_EQ(again.chapterTitle(*again.book("10001"), n), library().chapterTitle(book, n));
    }
    EXPECT_EQ(again.comments("10001").size(), library().comments("10001").size());

    const sample::Library other(7, kNow);
    // The seed changes the chapter texts only as far as this test asks; the name behind a fixed id
    // has to survive the change.
    EXPECT_NE(other.chapterText(*other.book("10001"), 1), library().chapterText(book, 1));
    // The books themselves stay where scripts find them.
    EXPECT_EQ(other.book("10001")->name, book.name);
}

TEST(LibraryTest, BooksSpreadOverTheBuiltInCategoriesWithBothStatesAndSources) {
    // Main category ids with the child ids allowed below them. Each main id is also in its own
    // set, so a book may carry its main category as its child.
    const std::map<std::string, std::set<std::string>> categories = {
        {"1", {"1", "7", "6", "5", "4", "3", "2"}},
        {"19", {"19", "22", "21", "20", "124"}},
        {"51", {"51", "122", "121", "53", "52"}},
        {"40", {"40", "8", "41", "32", "18", "62", "42", "46", "63", "127", "132", "38", "54", "50", "142"}},
    };
    std::set<std::string> mains;
    std::set<std::string> ids;
    std::map<std::string, int> works;
    int finished = 0;
    int otherSource = 0;
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        // insert reports false for an id already present, which makes a duplicate id fail at the
        // book that repeats it.
        EXPECT_TRUE(ids.insert(book.id).second);
        // Has to stop the test when it fails, because at() on the next line throws for an unknown
        // main category.
        ASSERT_TRUE(categories.count(book.mainCid));
        EXPECT_TRUE(categories.at(book.mainCid).count(book.childCid));
        mains.insert(book.mainCid);
        // Adding the bool counts the finished books. The count must end up strictly between zero
        // and the number of books, so both states occur.
        finished += book.finished;
        otherSource += !book.own();
        ++works[book.authorId];
        EXPECT_FALSE(book.name.empty());
        EXPECT_EQ(book.author, library().authorName(book.authorId));
        EXPECT_FALSE(book.description.empty());
        EXPECT_GE(book.groom, 0);
        EXPECT_LE(book.groom, 10);
        EXPECT_FALSE(book.tags.empty());
    }
    EXPECT_EQ(mains.size(), 4u);
    EXPECT_GT(finished, 0);
    EXPECT_LT(finished, static_cast<int>(library().books().size()));
    EXPECT_GE(otherSource, 2);
    // At least three authors have three or more books each, which gives an author's list of works
    // something to show.
    EXPECT_GE(std::count_if(works.begin(), works.end(), [](const auto& w) { return w.second >= 3; }), 3);
    // The first main category holds more books than one list page of 40.
    EXPECT_GT(std::count_if(library().books().begin(), library().books().end(),
                            [](const sample::Book& b) { return b.mainCid == "1" && b.own(); }),
              40);
}

// The lists label a book with its child category in a space of two characters; every child of the
// store's table holds books, so that no list of the category browser stands empty.
TEST(LibraryTest, CategoriesAreTheShortNamesOfTheListsAndEveryChildHoldsBooks) {
    // The expected set for own books, compared exactly below. "40" is both a main category and a
    // child here, while the main ids "1", "19" and "51" are absent, so no own book may be filed
    // under those three.
    const std::set<std::string> children = {"7",   "6",   "5",  "4",   "3",   "2",  "22", "21", "20", "124",
                                            "122", "121", "53", "52",  "40",  "8",  "41", "32", "18", "62",
                                            "42",  "46",  "63", "127", "132", "38", "54", "50", "142"};
    std::map<std::string, std::set<std::string>> namesOf;
    std::set<std::string> held;
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        EXPECT_EQ(sample::characterCount(book.childName), 2u) << book.childName;
        EXPECT_EQ(sample::characterCount(book.mainName), 2u) << book.mainName;
        namesOf[book.childCid].insert(book.childName);
        // Books from the other source do not count towards filling a category, though their names
        // are still checked above.
        if (book.own()) held.insert(book.childCid);
    }
    // A set per id gathers the names seen, so a size of one means that all books of a child
    // category agree on its name.
    for (const auto& [cid, names] : namesOf) EXPECT_EQ(names.size(), 1u) << cid;
    EXPECT_EQ(held, children);
}

// A chapter reads on: no paragraph stands twice in it, it shares none with the chapter before, and no
// two chapters of a book are the same or are named alike.
TEST(LibraryTest, NoParagraphRepeatsInAChapterAndTheChaptersOfABookDiffer) {
    for (const char* id : {"10001", "10002", "10003", "20001"}) {
        const sample::Book& book = *library().book(id);
        // Starts empty for each book, so the first chapter has no predecessor to clash with and
        // books are not compared with one another.
        std::set<std::string> before;
        std::set<std::string> texts;
        std::set<std::string> names;
        for (int n = 1; n <= book.chapters; ++n) {
            SCOPED_TRACE(std::string(id) + " chapter " + std::to_string(n));
            const std::string text = library().chapterText(book, n);
            std::set<std::string> paragraphs;
            size_t start = 0;
            // Splits at "<br>", which is four bytes long. For "A<br>B" the first pass finds end =
            // 1 and takes "A", then start = 5; the second finds no break, takes the rest "B" and
            // ends the loop. The last paragraph is thus checked although no break follows it.
            for (size_t end = 0; end != std::string::npos; start = end + 4) {
                end = text.find("<br>", start);
                const std::string paragraph =
                    text.substr(start, end == std::string::npos ? end : end - start);
                EXPECT_TRUE(paragraphs.insert(paragraph).second) << paragraph;
                EXPECT_FALSE(before.count(paragraph)) << paragraph;
            }
            EXPECT_TRUE(texts.insert(text).second);
            // The name is tested without its chapter number, as the number would make any two
            // titles differ.
            EXPECT_TRUE(names.insert(library().chapterName(book, n)).second)
                << library().chapterName(book, n);
            EXPECT_EQ(library().chapterTitle(book, n),
                      "第" + std::to_string(n) + "章 " + library().chapterName(book, n));
            // Must come after the checks of this chapter, since the next one is compared with
            // these paragraphs. The moved set is made anew on the next pass.
            before = std::move(paragraphs);
        }
    }
}

TEST(LibraryTest, LongBooksVolumesAndChapterLengths) {
    int long_ = 0;
    int manyVolumes = 0;
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        if (book.chapters >= 90 && book.packages() >= 3) ++long_;
        if (book.volumes.size() > 30) ++manyVolumes;
        // The chapter number at which the next volume has to start. With volumes of 20 and 36
        // chapters it runs 1, 21, 57, so a gap or an overlap shows at the volume where it occurs.
        int next = 1;
        for (const auto& volume : book.volumes) {
            EXPECT_EQ(volume.firstChapter, next);
            EXPECT_GT(volume.chapterCount, 0);
            EXPECT_FALSE(volume.title.empty());
            next += volume.chapterCount;
        }
        // Without volumes the counter stays at 1 and says nothing about the chapter count, so flat
        // books are left out here.
        if (!book.volumes.empty()) {
            EXPECT_EQ(next, book.chapters + 1);
        }
        long long size = 0;
        // The stored size of a book has to equal the sum of its chapter lengths, as both are given
        // to the client separately.
        for (int n = 1; n <= book.chapters; ++n) size += library().chapterLength(book, n);
        EXPECT_EQ(size, book.size);
    }
    EXPECT_GE(long_, 2);
    EXPECT_GE(manyVolumes, 2);

    // The catalogue roads: a volume longer than one page of 30 chapters, and a flat catalogue of
    // three pages.
    EXPECT_TRUE(std::any_of(library().books().begin(), library().books().end(), [](const sample::Book& b) {
        return b.own() && std::any_of(b.volumes.begin(), b.volumes.end(),
                                      [](const sample::Volume& v) { return v.chapterCount > 30; });
    }));
    EXPECT_TRUE(std::any_of(library().books().begin(), library().books().end(), [](const sample::Book& b) {
        return b.own() && b.volumes.empty() && b.chapters > 60;
    }));
    // Fixed figures for books that are addressed by id: changing the sizes of the featured books
    // in the library means changing these as well.
    EXPECT_EQ(library().book("10001")->volumes[1].chapterCount, 36);
    EXPECT_EQ(library().book("10002")->chapters, 72);

    for (const char* id : {"10001", "10003", "10012", "20001"}) {
        const sample::Book& book = *library().book(id);
        for (int n = 1; n <= book.chapters; ++n) {
            SCOPED_TRACE(std::string(id) + " chapter " + std::to_string(n));
            const std::string text = library().chapterText(book, n);
            // Characters are counted on the shown text, not bytes, because a Chinese character
            // takes three bytes in UTF-8 and the line breaks do not count towards the length.
            const size_t length = sample::characterCount(shownText(text));
            EXPECT_EQ(length, static_cast<size_t>(library().chapterLength(book, n)));
            EXPECT_GE(length, 2000u);
            EXPECT_LE(length, 8000u);
            // No mark but the line breaks.
            EXPECT_EQ(shownText(text).find_first_of("<>"), std::string::npos);
            // Whole paragraphs of the poems, in simplified characters: each indented, the chapter
            // starting at a sentence and ending with one.
            size_t start = 0;
            for (size_t end = 0; end != std::string::npos; start = end + 4) {
                end = text.find("<br>", start);
                const std::string paragraph =
                    text.substr(start, end == std::string::npos ? end : end - start);
                // Stops the test on failure, since substr(6) below throws for a paragraph shorter
                // than the indent. The indent is two ideographic spaces of three bytes each, which
                // makes the six.
                ASSERT_TRUE(startsWith(paragraph, "　　")) << paragraph;
                expectLiterary(paragraph.substr(6));
            }
            EXPECT_TRUE(endsASentence(text)) << text.substr(text.size() - 60);
            // The chapter id must lead back to the number it was made from.
            EXPECT_EQ(sample::Library::chapterNumber(book, sample::Library::chapterId(book, n)), n);
        }
        // One past the last chapter still gives an id, but the book does not own it and the lookup
        // answers 0. The package test depends on that to tell foreign files apart.
        EXPECT_EQ(sample::Library::chapterNumber(book, sample::Library::chapterId(book, book.chapters + 1)),
                  0);
    }
}

// Synopses, comments, book-list reviews and chapter and volume titles come from the poems too.
TEST(LibraryTest, SynopsesCommentsAndTitlesAreWholeSentencesOfThePoems) {
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        expectLiterary(book.description);
        EXPECT_TRUE(endsASentence(book.description)) << book.description;
        EXPECT_LE(sample::characterCount(book.description), 240u);
        EXPECT_GT(sample::characterCount(book.description), 10u);
        for (const auto& comment : library().comments(book.id)) {
            // A comment may end by recommending a book, and that tail is not taken from the poems.
            // If the phrase does not occur, find gives npos and the whole content is kept.
            const std::string content = comment.content.substr(0, comment.content.find("推荐《"));
            expectLiterary(content);
            EXPECT_TRUE(endsASentence(content)) << content;
        }
        for (const auto& volume : book.volumes)
            expectLiterary(volume.title.substr(volume.title.find(' ') + 1));
        for (int n : {1, book.chapters}) {
            const std::string title = library().chapterTitle(book, n);
            // The digits in a prefix such as "第1章 " would fail the literary check, so only the
            // name after the space is passed on.
            expectLiterary(title.substr(title.find(' ') + 1));
        }
    }
    for (const auto& list : library().bookLists()) {
        for (const auto& [id, review] : list.books) {
            expectLiterary(review);
            EXPECT_TRUE(endsASentence(review)) << review;
        }
    }
}

// The dates count back from the moment the library is made: books still being written were updated
// within the last three days, finished ones months ago, and comments before that moment.
TEST(LibraryTest, UpdateAndCommentTimesCountBackFromTheGivenMoment) {
    for (const auto& book : library().books()) {
        SCOPED_TRACE(book.id);
        // Seconds between the update and the library's moment; a positive age means that the
        // update lies in the past.
        const long long age = kNow - book.updateTime;
        if (book.finished) {
            EXPECT_GE(age, 30 * 86400);
            EXPECT_LT(age, 440 * 86400);
        } else {
            EXPECT_GT(age, 0);
            EXPECT_LT(age, 3 * 86400);
        }
        for (const auto& comment : library().comments(book.id)) {
            EXPECT_LT(comment.time, kNow);
            EXPECT_GT(comment.time, kNow - 120 * 86400);
        }
    }
    // Only the given moment differs, by one day, so with the same seed the update time must move
    // by exactly one day too.
    const sample::Library later(sample::Library::kDefaultSeed, kNow + 86400);
    EXPECT_EQ(later.book("10001")->updateTime, library().book("10001")->updateTime + 86400);
}

// The corpus takes the two poetry anthologies only, in simplified characters and without their titles,
// attributions and colour codes; a poem that stops mid-sentence or has a character the reading font
// lacks is left out.
TEST(CorpusTest, ReadsThePoetryAnthologiesAsSimplifiedText) {
    // Stays alive to the end of the test, since the fortune folder is made below the home path.
    const TempHome home;
    const auto folder = fnd::Paths::home() / "fortunes";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the corpus is loaded. Opening it again under the same name replaces the earlier
        // content.
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    // Three poems divided by "%" lines. The first is traditional and must come out simplified, the
    // second stops at a comma, and the third does end its sentence, so it can drop out only
    // because of a character.
    write("tang300",
          "\x1b[32m《靜夜思》\x1b[m\n\x1b[33m作者：李白\x1b[m\n床前明月光，疑是地上霜。\n"
          "舉頭望明月，低頭思故鄉。\n%\n"
          "\x1b[32m《殘句》\x1b[m\n\x1b[33m作者：無名\x1b[m\n一句還沒有說完，\n%\n"
          "\x1b[32m《韋諷錄事宅觀曹將軍畫馬圖》\x1b[m\n作者：杜甫\n昔日太宗拳毛騧，近時郭家獅子花。\n");
    // The blank line and the heading 其二 divide one poem into two stanzas. They must give two
    // paragraphs of a single passage, with the heading itself gone.
    write("song100",
          "\x1b[32m题目:《村行》\x1b[m\n\x1b[33m作者:王禹偁（９５４－１００１）\x1b[m\n"
          "马穿山径菊初黄，信马悠悠野兴长。\n万壑有声含晚籁，数峰无语立斜阳。\n\n"
          "            其二\n\n乱蝶狂蜂俱有意，兔葵燕麦自无知。\n");
    // A well-formed text under a third file name: its sentences are absent from the expected
    // passages, which shows that the loader chooses by file and not by content.
    write("chinese",
          "Debian 是一个自由的操作系统。它的软件包由志愿者维护。\n"
          "\x1b[33m    -- Osamu Aoki, Debian 参考\x1b[m\n");
    const sample::Corpus corpus = sample::Corpus::load(folder);
    ASSERT_FALSE(corpus.isBuiltIn());
    const std::vector<sample::Corpus::Passage> passages = {
        {"床前明月光，疑是地上霜。举头望明月，低头思故乡。"},
        {"马穿山径菊初黄，信马悠悠野兴长。万壑有声含晚籁，数峰无语立斜阳。",
         "乱蝶狂蜂俱有意，兔葵燕麦自无知。"},
    };
    EXPECT_EQ(corpus.passages(), passages);
    EXPECT_EQ(corpus.lines(),
              (std::vector<std::string>{
                  "床前明月光，疑是地上霜。", "举头望明月，低头思故乡。", "马穿山径菊初黄，信马悠悠野兴长。",
                  "万壑有声含晚籁，数峰无语立斜阳。", "乱蝶狂蜂俱有意，兔葵燕麦自无知。"}));
    // A phrase is shorter than a line: it ends at the comma and leaves the mark out.
    EXPECT_EQ(corpus.phrases().front(), "床前明月光");

    // A stanza ends after four lines at the end of a sentence.
    write("tang300",
          "第一行诗，写在此处。\n第二行诗，写在此处，\n第三行诗，写在此处。\n第四行诗，写在此处，\n"
          "第五行诗，写在此处。\n第六行诗，写在此处。\n");
    // Empties the second file, or its poem from the first half of the test would appear among the
    // passages.
    write("song100", "");
    const sample::Corpus stanzas = sample::Corpus::load(folder);
    EXPECT_EQ(
        stanzas.passages(),
        (std::vector<sample::Corpus::Passage>{{"第一行诗，写在此处。第二行诗，写在此处，第三行诗，写在此处。"
                                               "第四行诗，写在此处，第五行诗，写在此处。",
                                               "第六行诗，写在此处。"}}));
    // Comment lines start and end a sentence.
    EXPECT_EQ(stanzas.lines(), (std::vector<std::string>{"第一行诗，写在此处。", "第六行诗，写在此处。"}));
}

TEST(CorpusTest, SentencesEndAtTheirMarksWithTheirClosingQuotes) {
    // The closing quote stays with the sentence before it, the semicolon does not divide, and an
    // unfinished rest is kept as a last piece instead of being lost.
    EXPECT_EQ(sample::sentencesOf("他说：“走吧。”我们走了！去哪？山高；水长。不知道"),
              (std::vector<std::string>{"他说：“走吧。”", "我们走了！", "去哪？", "山高；水长。", "不知道"}));
    EXPECT_TRUE(sample::sentencesOf("").empty());
}

TEST(LibraryTest, CommentsListsAndCoversAreThere) {
    EXPECT_GT(library().comments("10001").size(), 80u);
    // One fixed book has neither comments nor lists, so that the empty case can be reached by id.
    EXPECT_TRUE(library().comments("10004").empty());
    EXPECT_TRUE(library().listsWith("10004").empty());
    EXPECT_FALSE(library().listsWith("10001").empty());
    const auto newest = library().comments("10001");
    // Newest first. Equal times are allowed, and starting at 1 keeps the index of the predecessor
    // valid.
    for (size_t i = 1; i < newest.size(); ++i) EXPECT_GE(newest[i - 1].time, newest[i].time);
    for (const auto& list : library().bookLists()) {
        EXPECT_GE(list.books.size(), 3u) << list.id;
        for (const auto& [id, review] : list.books) {
            ASSERT_TRUE(library().book(id));
            EXPECT_TRUE(library().book(id)->own());
            EXPECT_FALSE(review.empty());
        }
    }

    std::set<std::string> pictures;
    for (const char* id : {"10001", "10002", "20001"}) {
        const std::string png = library().coverPicture(*library().book(id));
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Reads a big-endian number of four bytes. The casts matter where char is signed: the byte
        // 0xA8 would otherwise be -88 instead of 168 and would spoil the higher bits.
        const auto be32 = [&](size_t at) {
            return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
                   static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
        };
        // In a PNG the width stands at offset 16 and the height at 20, after the signature and the
        // head of the first chunk. The size check above keeps these reads inside the string.
        EXPECT_EQ(be32(16), 168);
        EXPECT_EQ(be32(20), 220);
        pictures.insert(png);
    }
    EXPECT_EQ(pictures.size(), 3u);
}

// A chapter length given to the library makes every chapter reach it in whole paragraphs, the last one
// finishing it: without that paragraph the chapter would be shorter than the length.
TEST(LibraryTest, AGivenChapterLengthMakesEveryChapterJustThatLong) {
    // Only the length differs from the shared library; the set of books must not depend on it.
    const sample::Library longer(sample::Library::kDefaultSeed, kNow, sample::Corpus::installed(), 100000);
    EXPECT_EQ(longer.books().size(), library().books().size());
    for (const char* id : {"10001", "20001"}) {
        const sample::Book& book = *longer.book(id);
        long long size = 0;
        for (int n = 1; n <= book.chapters; ++n) size += longer.chapterLength(book, n);
        EXPECT_EQ(book.size, size) << id;
        for (int n : {1, book.chapters}) {
            SCOPED_TRACE(std::string(id) + " chapter " + std::to_string(n));
            const std::string text = longer.chapterText(book, n);
            const size_t length = sample::characterCount(shownText(text));
            EXPECT_EQ(length, static_cast<size_t>(longer.chapterLength(book, n)));
            EXPECT_GE(length, 100000u);
            const size_t lastBreak = text.rfind("<br>");
            ASSERT_NE(lastBreak, std::string::npos);
            // Cutting at the last break removes the final paragraph. If 100040 characters end in a
            // paragraph of 60, then 99980 remain, which shows that the chapter stopped as soon as
            // it could.
            EXPECT_LT(sample::characterCount(shownText(text.substr(0, lastBreak))), 100000u);
            EXPECT_TRUE(endsASentence(text));
        }
    }
}

TEST(LibraryTest, WithoutTheFortuneFilesTheBuiltInTextServes) {
    const sample::Corpus corpus = sample::Corpus::load("/nonexistent/folder");
    ASSERT_TRUE(corpus.isBuiltIn());
    const sample::Library small(1, kNow, corpus);
    EXPECT_EQ(small.books().size(), library().books().size());
    const sample::Book& book = *small.book("10003");
    // The first and the last chapter of this book, which has 124.
    for (int n : {1, 124}) {
        const size_t length = sample::characterCount(shownText(small.chapterText(book, n)));
        EXPECT_EQ(length, static_cast<size_t>(small.chapterLength(book, n)));
    }
    EXPECT_FALSE(small.chapterTitle(book, 1).empty());
    // Needs the fortune files on the machine that runs the tests; without them this line fails,
    // although the library itself would still work.
    EXPECT_FALSE(sample::Corpus::installed().isBuiltIn());
}

// Every package of every book unpacks to well-formed files that hold what the server serves online.
// The featured books take every shape of package (full, short last ones, books in volumes); the
// shorter books, made the same way, are sampled.
TEST(LibraryTest, EveryPackageUnpacksToWellFormedFiles) {
    const TempHome home;
    for (const auto& book : library().books()) {
        // An id such as 20017 leaves 1 when divided by 24 and is taken, while 20001 leaves 9 and
        // is passed over. Ids that start with another digit are always tested.
        if (book.id[0] == '2' && std::stoi(book.id) % 24 != 1) continue;
        // Packages are numbered from 1, so 0 and the number after the last must both give no file.
        EXPECT_FALSE(library().packageFile(book.id, 0));
        EXPECT_FALSE(library().packageFile(book.id, book.packages() + 1));
        for (int n = 1; n <= book.packages(); ++n) {
            SCOPED_TRACE(book.id + " package " + std::to_string(n));
            const auto file = library().packageFile(book.id, n);
            ASSERT_TRUE(file);
            const auto payload = payloadOf(*file);
            ASSERT_TRUE(payload);
            // A folder for each package keeps the files of different packages apart, which the
            // chapter count below relies on.
            const auto folder = fnd::Paths::home() / (book.id + "_" + std::to_string(n));
            ASSERT_EQ(codec::unzipBufferTo(*payload, folder, true), codec::UnzipResult::Ok);
            size_t chapters = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name == "image") continue;
                std::string text;
                ASSERT_TRUE(fnd::Paths::readFile(entry.path(), text));
                const auto doc = xml::Document::parse(text);
                ASSERT_TRUE(doc.root()) << name;
                // These two have to parse like the rest but hold no chapter, so they are left out
                // of the count.
                if (name == "chapterinfo.xml" || name == "bookcover.xml") continue;
                ++chapters;
                // Dropping the four characters of the extension leaves the chapter id. A file that
                // belongs to no chapter of this book gives 0 and fails on the next line.
                const int c = sample::Library::chapterNumber(book, name.substr(0, name.size() - 4));
                ASSERT_GT(c, 0) << name;
                EXPECT_EQ(doc.root().child("ChapterContent").text(), library().chapterText(book, c));
            }
            // A package holds 30 chapters and the last one what remains: for 124 chapters, package
            // 5 has min(30, 124 - 120) = 4.
            EXPECT_EQ(chapters, static_cast<size_t>(std::min(30, book.chapters - 30 * (n - 1))));
        }
    }
}

// A package of a book in volumes, read by the reader's own package code.
TEST(LibraryTest, TheReaderReadsAPackageAcrossItsChapters) {
    ServiceTestEnv env;
    const sample::Book& book = *library().book("10003");
    const auto file = library().packageFile("10003", 5);
    ASSERT_TRUE(file);
    // The folder has to exist before the package is written into it. The file name is the book id
    // followed directly by the package number.
    fnd::Paths::makeFolders(ReadLocalService::downloadsFolder());
    fnd::Paths::atomicWrite(ReadLocalService::downloadsFolder() + "100035.flb", *file);
    data store;
    store.initDataBase_fromFunc("AppDelegate");
    // The row names the same book and package as the file, and both are in place before the first
    // query below.
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        book.name, book.id, std::string("5"), sample::Library::packageLabel(book, 5), book.author,
        std::string(""), std::string("2"));
    const auto toc = ReadLocalService::getDirectoryOfBookidAndBagid("10003", "5");
    ASSERT_TRUE(toc);
    ASSERT_EQ(toc->size(), 4u);
    EXPECT_EQ((*toc)[0]->bookChapter(), library().chapterTitle(book, 121));
    const auto first = ReadLocalService::getFirstChapterOfBookidAndBagid("10003", "5");
    // A chapter id is the book id followed by the chapter number in four digits, so chapter 121 of
    // 10003 is 100030121.
    EXPECT_EQ(first->chapterid(), "100030121");
    // Chapter 120 lies in package 4, so the link to the chapter before leads out of this package.
    // The last chapter of the book, further down, has an empty link instead.
    EXPECT_EQ(first->preChapterid(), "100030120");
    EXPECT_EQ(first->chapterContent(), library().chapterText(book, 121));
    const auto last = ReadLocalService::getLastChapterOfBookidAndBagid("10003", "5");
    EXPECT_EQ(last->chapterid(), "100030124");
    EXPECT_EQ(last->nextChpaterid(), "");
    const auto cover = ReadLocalService::getBagOfBookidAndBagidAndCharpt(
        "10003", "5", sample::Library::packageLabel(book, 5));
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->authorId(), book.authorId);
    EXPECT_EQ(cover->bookName(), book.name);
    EXPECT_TRUE(ReadLocalService::getImageOfBookidAndBagidAndCharpt("10003", "5",
                                                                    sample::Library::packageLabel(book, 5)));
}

TEST(LibraryTest, ListBooksPrintsOneBookALine) {
    const std::string command = std::string(FOLIA_SAMPLE_SERVER) + " --list-books";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[4096];
    // Appends by count, since the buffer is not terminated. Reading goes on until fread gives 0,
    // so the program has written its whole output before pclose waits for it.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0);
    // Run without a seed or a time, the program must list the same library as the default seed and
    // fixed start give here.
    EXPECT_EQ(out, sample::Library(sample::Library::kDefaultSeed, kNow).listing());
    const size_t eol = out.find('\n');
    // The fields are divided by tabs. The last two agree with packages of 30: 96 chapters fill
    // three and leave six for a fourth.
    EXPECT_EQ(out.substr(0, eol), "10001\t青云山下\t林间客\t96\t4");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(library().books().size()));
}

}  // namespace
}  // namespace folia::test
