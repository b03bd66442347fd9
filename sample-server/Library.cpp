#include "Library.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "CoverArt.h"
#include "XmlText.h"
#include "codec/Zip.h"

namespace sample {
namespace {

// The categories of the store's built-in table: main id and name, then child id and the short name
// the operator gives the child on its lists (the row labels hold two characters).
struct Category {
    const char* mainCid;
    const char* mainName;
    const char* childCid;
    const char* childName;
};

const Category kXianxia{"1", "玄幻", "6", "仙侠"};
const Category kHistory{"1", "玄幻", "7", "历史"};
const Category kOtherWorld{"1", "玄幻", "4", "异世"};
const Category kModernLove{"19", "言情", "21", "现言"};
const Category kAncientLove{"19", "言情", "20", "古言"};
const Category kTimeTravel{"19", "言情", "22", "穿越"};
const Category kCityPower{"51", "都市", "122", "异能"};
const Category kOfficial{"51", "都市", "53", "官场"};
const Category kSciFi{"40", "综合", "62", "科幻"};
const Category kWuxia{"40", "综合", "8", "武侠"};
const Category kDetective{"40", "综合", "42", "推理"};
const Category kCampus{"40", "综合", "18", "校园"};
const Category kClassic{"40", "综合", "38", "名著"};

// The words a category's titles are made of: a head and a tail, read together as one title.
struct TitleWords {
    std::vector<const char*> heads;
    std::vector<const char*> tails;
};

// The children of every main category, with the words of their titles and their share of the shorter
// books (out of the sum of the shares).
struct Shelf {
    Category category;
    int share;
    const TitleWords* words;
};

const TitleWords kFantasyWords{{"太古", "九天", "万古", "绝世", "逆天", "混沌", "无上", "洪荒", "不灭",
                                "星辰", "苍穹", "永恒", "太初", "凌霄"},
                               {"神王", "剑尊", "龙帝", "丹神", "战神", "仙尊", "武神", "帝尊", "剑帝",
                                "天尊", "神帝", "魔尊", "圣王", "剑主"}};
const TitleWords kImmortalWords{
    {"问道", "仙路", "长生", "凡人", "青莲", "紫府", "御剑", "寻仙", "太虚", "蜀山", "昆仑", "归元"},
    {"仙途", "修真录", "问长生", "仙缘", "剑仙", "道君", "真仙", "仙侠传", "飞升记", "悟道", "仙府", "丹道"}};
const TitleWords kHistoryWords{
    {"大唐", "大宋", "大明", "三国", "秦汉", "盛唐", "北宋", "南朝", "隋末", "明末", "汉末", "晋末"},
    {"风云", "权臣", "枭雄", "帝业", "锦衣卫", "谋士", "天下", "铁骑", "春秋", "河山", "霸业", "名将"}};
const TitleWords kLoveWords{
    {"锦绣", "盛世", "嫡女", "庶女", "倾城", "凤阙", "深宫", "长安", "豪门", "首席", "南城", "江南"},
    {"医妃", "皇后", "娇妻", "长歌", "归来", "宠妃", "毒妃", "农女", "良缘", "恋人", "情深", "旧梦"}};
const TitleWords kCityWords{
    {"都市", "极品", "超级", "最强", "神级", "全能", "透视", "重生", "王牌", "绝品", "特种", "隐世"},
    {"狂少", "兵王", "医仙", "高手", "神医", "赘婿", "保镖", "学霸", "富豪", "狂龙", "天王", "仙尊"}};
const TitleWords kMixedWords{
    {"网游之", "末世", "星际", "诡秘", "抗战之", "校园", "深海", "荒岛", "黎明", "午夜", "边城", "山村"},
    {"王者", "求生", "迷城", "猎人", "档案", "传说", "纪元", "狂潮", "秘闻", "往事", "风暴", "日记"}};

const Shelf kShelves[] = {
    {{"1", "玄幻", "7", "历史"}, 6, &kHistoryWords},  {{"1", "玄幻", "6", "仙侠"}, 9, &kImmortalWords},
    {{"1", "玄幻", "5", "奇幻"}, 5, &kFantasyWords},  {{"1", "玄幻", "4", "异世"}, 6, &kFantasyWords},
    {{"1", "玄幻", "3", "重生"}, 4, &kFantasyWords},  {{"1", "玄幻", "2", "玄幻"}, 10, &kFantasyWords},
    {{"19", "言情", "22", "穿越"}, 5, &kLoveWords},   {{"19", "言情", "21", "现言"}, 6, &kLoveWords},
    {{"19", "言情", "20", "古言"}, 6, &kLoveWords},   {{"19", "言情", "124", "耽美"}, 2, &kLoveWords},
    {{"51", "都市", "122", "异能"}, 7, &kCityWords},  {{"51", "都市", "121", "情感"}, 4, &kCityWords},
    {{"51", "都市", "53", "官场"}, 3, &kCityWords},   {{"51", "都市", "52", "黑道"}, 2, &kCityWords},
    {{"40", "综合", "40", "网游"}, 3, &kMixedWords},  {{"40", "综合", "8", "武侠"}, 3, &kImmortalWords},
    {{"40", "综合", "41", "恐怖"}, 2, &kMixedWords},  {{"40", "综合", "32", "军事"}, 2, &kHistoryWords},
    {{"40", "综合", "18", "校园"}, 2, &kMixedWords},  {{"40", "综合", "62", "科幻"}, 3, &kMixedWords},
    {{"40", "综合", "42", "推理"}, 2, &kMixedWords},  {{"40", "综合", "46", "影视"}, 1, &kMixedWords},
    {{"40", "综合", "63", "同人"}, 1, &kMixedWords},  {{"40", "综合", "127", "职场"}, 1, &kCityWords},
    {{"40", "综合", "132", "文学"}, 1, &kMixedWords}, {{"40", "综合", "38", "名著"}, 1, &kHistoryWords},
    {{"40", "综合", "54", "综合"}, 1, &kMixedWords},  {{"40", "综合", "50", "畅销"}, 1, &kCityWords},
    {{"40", "综合", "142", "生活"}, 1, &kMixedWords},
};

struct BookPlan {
    const char* id;
    const char* name;
    const char* authorId;
    Category category;
    bool finished;
    int chapters;
    // The chapters of each volume; empty for a book without volumes.
    std::vector<int> volumes;
    const char* source;
    std::vector<int> tags;
};

// `count` volumes over the chapters, the same number in each and the rest in the last.
std::vector<int> evenVolumes(int chapters, int count) {
    std::vector<int> sizes(static_cast<size_t>(count), chapters / count);
    sizes.back() += chapters % count;
    return sizes;
}

// The featured books' authors; the shorter books are written by these and by the pen names below.
const std::pair<const char*, const char*> kAuthors[] = {
    {"501", "林间客"}, {"502", "苏晚"},   {"503", "寒江雪"}, {"504", "墨离"},
    {"505", "沈默"},   {"506", "风起时"}, {"507", "南山客"}, {"508", "一叶舟"},
};
const char* const kPenHeads[] = {"墨", "青", "白", "夜", "南", "北", "江", "叶", "秋", "雪", "柳", "顾"};
const char* const kPenTails[] = {"小楼", "听风", "无痕", "长歌", "书生",
                                 "半夏", "未央", "清欢", "浮生", "三少"};
const int kPenNames = 36;

const char* const kTagNames[] = {"热血", "修仙", "穿越", "悬疑", "甜宠", "历史", "科幻",
                                 "武侠", "校园", "官场", "系统", "重生", "冒险", "江湖"};

// The featured books, then (generated below) the shorter ones over every category. Between them they
// take every road of the catalogue screens: volumes of more and fewer than one page of 30 chapters (the
// first book's second volume has 36), books of over 30 volumes, flat catalogues of one, two and three
// pages (the second book has 72 chapters), and packages of 30 chapters and fewer.
const BookPlan kFeatured[] = {
    {"10001", "青云山下", "501", kXianxia, false, 96, {24, 36, 24, 12}, "160", {1, 0, 12}},
    {"10002", "长街旧梦", "502", kModernLove, true, 72, {}, "160", {4}},
    {"10003", "北境烽烟", "503", kHistory, true, 124, evenVolumes(124, 31), "160", {5, 0}},
    {"10004", "星海拾遗", "501", kSciFi, false, 12, {}, "160", {6, 12}},
    {"10005", "剑影江湖", "503", kWuxia, true, 66, evenVolumes(66, 33), "160", {7, 13}},
    {"10006", "都市灵瞳", "504", kCityPower, false, 35, {}, "160", {10, 0}},
    {"10007", "宫墙柳", "502", kAncientLove, true, 28, {}, "160", {4, 5}},
    {"10008", "异界书生", "504", kOtherWorld, false, 90, evenVolumes(90, 3), "160", {2, 10, 11}},
    {"10009", "雾城疑案", "505", kDetective, true, 20, {}, "160", {3}},
    {"10010", "校园四季", "501", kCampus, true, 8, {}, "160", {8}},
    {"10011", "官道沉浮", "505", kOfficial, false, 30, {}, "23", {9}},
    {"10012", "山海行记", "503", kClassic, true, 24, {}, "23", {12, 5}},
    {"10013", "锦绣归途", "502", kTimeTravel, false, 18, {}, "31", {2, 4}},
};

// The shorter books: enough that a list of a category, a search for a common word and an author's
// works each take more than one page.
const int kShorterBooks = 240;

const char* const kUserNames[] = {"书虫小李", "夜读人", "清风", "半盏茶", "老书客", "木子",
                                  "星河",     "听雨",   "南柯", "阿九",   "小满",   "望舒"};

const char* const kListNames[][2] = {
    {"熬夜也要读完的书", "一开始读就停不下来的几本"},
    {"仙侠入门", "给第一次读仙侠的朋友"},
    {"女频佳作", "细腻动人的言情故事"},
    {"历史与江湖", "刀光剑影，家国天下"},
    {"短篇好读", "周末一口气读完"},
    {"编辑推荐", "本月编辑精选"},
};

uint64_t splitmix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t idNumber(const std::string& id) {
    return std::strtoull(id.c_str(), nullptr, 10);
}

// The zip archive of the entries, built in a temporary file of its own.
std::optional<std::string> zipBytes(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "folia-sample-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::nullopt;
    ::close(fd);
    std::optional<std::string> bytes;
    if (codec::zipFiles(pattern, files)) {
        std::ifstream in(pattern, std::ios::binary);
        bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    std::filesystem::remove(pattern, ignored);
    return bytes;
}

const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xmlEscaped(text) + "</" + name + ">";
}

}  // namespace

uint64_t Library::mix(uint64_t a, uint64_t b, uint64_t c) const {
    return splitmix(splitmix(splitmix(seed_ ^ a) ^ b) ^ c);
}

Library::Library(uint64_t seed, long long now, const Corpus& corpus, int everyChapterLength)
    : seed_(seed),
      now_(now),
      chapterLength_(everyChapterLength > 0 ? everyChapterLength : 0),
      corpus_(corpus) {
    for (const auto& passage : corpus_.passages()) {
        std::vector<size_t> lengths;
        for (const auto& paragraph : passage) lengths.push_back(characterCount(paragraph));
        paragraphLengths_.push_back(std::move(lengths));
    }
    for (const auto& [id, name] : kAuthors) authors_[id] = name;
    // Pen names 601 on: a head and a tail, no two alike.
    for (int k = 0; k < kPenNames; ++k) {
        authors_[std::to_string(601 + k)] =
            std::string(kPenHeads[static_cast<size_t>(k) % std::size(kPenHeads)]) +
            kPenTails[static_cast<size_t>(k + k / 12) % std::size(kPenTails)];
    }
    for (size_t i = 0; i < std::size(kTagNames); ++i)
        tags_.push_back(Tag{std::to_string(i + 1), kTagNames[i]});

    std::vector<BookPlan> plans(std::begin(kFeatured), std::end(kFeatured));
    // Every name is its own, so that a search by name finds one book.
    std::vector<std::string> names;
    std::vector<std::string> shorterAuthors;
    for (const auto& plan : kFeatured) names.push_back(plan.name);
    int shares = 0;
    for (const auto& shelf : kShelves) shares += shelf.share;
    for (int i = 0; i < kShorterBooks; ++i) {
        // The book's shelf: the shares laid end to end over the books in turn.
        int point = static_cast<int>(static_cast<long long>(i) * shares / kShorterBooks);
        size_t s = 0;
        while (point >= kShelves[s].share) point -= kShelves[s++].share;
        const Shelf& shelf = kShelves[s];
        uint64_t r = 0;
        std::string name;
        // A title is new, and its head and tail share no character ("问道问长生" reads as a slip).
        for (uint64_t attempt = 0; name.empty() || std::count(names.begin(), names.end(), name); ++attempt) {
            r = mix(7, static_cast<uint64_t>(i), attempt);
            const auto& words = *shelf.words;
            const std::string head = words.heads[r % words.heads.size()];
            const std::string tail = words.tails[(r >> 8) % words.tails.size()];
            name = head + tail;
            for (size_t at = 0; at + 3 <= head.size(); at += 3) {
                if (tail.find(head.substr(at, 3)) != std::string::npos) name.clear();
            }
        }
        names.push_back(name);
        // A few authors of the featured books write more; most books are by the pen names, several each.
        std::string author = std::to_string(601 + (r >> 40) % kPenNames);
        if (i % 20 == 0)
            author = "501";
        else if (i % 20 == 10)
            author = kAuthors[1 + (i / 20) % 4].first;
        else if (i % 5 == 2)
            author = kAuthors[5 + (i / 5) % 3].first;
        plans.push_back(BookPlan{nullptr,
                                 nullptr,
                                 nullptr,
                                 shelf.category,
                                 (r >> 24) % 2 == 0,
                                 3 + static_cast<int>((r >> 28) % 12),
                                 {},
                                 "160",
                                 {static_cast<int>((r >> 32) % std::size(kTagNames))}});
        shorterAuthors.push_back(author);
    }

    for (size_t i = 0; i < plans.size(); ++i) {
        const BookPlan& plan = plans[i];
        Book book;
        const bool generated = plan.id == nullptr;
        const size_t g = i - std::size(kFeatured);
        book.id = generated ? std::to_string(20001 + g) : plan.id;
        book.name = names[i];
        book.authorId = generated ? shorterAuthors[g] : plan.authorId;
        book.author = authors_[book.authorId];
        book.source = plan.source;
        book.mainCid = plan.category.mainCid;
        book.mainName = plan.category.mainName;
        book.childCid = plan.category.childCid;
        book.childName = plan.category.childName;
        book.finished = plan.finished;
        book.chapters = plan.chapters;
        const uint64_t r = mix(11, idNumber(book.id));
        book.groom = static_cast<int>(r % 11);
        book.clicks = 1000 + static_cast<long long>((r >> 8) % 500000);
        book.collections = 10 + static_cast<long long>((r >> 32) % 20000);
        // Books still being written were updated minutes to days ago, finished ones months ago.
        book.updateTime = now - (book.finished ? 86400LL * (30 + static_cast<long long>((r >> 20) % 400))
                                               : 60LL * (3 + static_cast<long long>((r >> 20) % 4000)));
        for (int t : plan.tags) book.tags.push_back(static_cast<size_t>(t));
        int first = 1;
        for (size_t i = 0; i < plan.volumes.size(); ++i) {
            const uint64_t v = i + 1;
            const auto& phrases = corpus_.phrases();
            const std::string& phrase = phrases[mix(13, idNumber(book.id), v) % phrases.size()];
            book.volumes.push_back(Volume{"第" + std::to_string(v) + "卷 " + phrase, first, plan.volumes[i]});
            first += plan.volumes[i];
        }
        book.description = synopsis(mix(17, idNumber(book.id)));
        // The chapters take the book's passages in turn, each beginning where the one before ended.
        Stream stream(*this, book);
        size_t position = 0;
        for (int n = 1; n <= book.chapters; ++n) {
            book.chapterStarts.push_back(position);
            size_t length = 0;
            for (const auto& [passage, paragraph] : walk(book, n, stream, position))
                length += (length == 0 ? 0 : 1) + kIndent + paragraphLengths_[passage][paragraph];
            book.chapterLengths.push_back(static_cast<int>(length));
            book.size += book.chapterLengths.back();
        }
        books_.push_back(std::move(book));
    }

    // Book lists over the books of the own source; the fourth featured book is in none.
    for (size_t l = 0; l < std::size(kListNames); ++l) {
        BookList list{std::to_string(301 + l), kListNames[l][0], kListNames[l][1], {}};
        const size_t count = 3 + mix(19, l) % 5;
        for (size_t k = 0; list.books.size() < count && k < books_.size() * 2; ++k) {
            const Book& book = books_[(mix(23, l, k)) % books_.size()];
            if (!book.own() || book.id == "10004") continue;
            if (std::any_of(list.books.begin(), list.books.end(),
                            [&](const auto& b) { return b.first == book.id; }))
                continue;
            const auto& lines = corpus_.lines();
            list.books.emplace_back(book.id, lines[mix(29, l, k) % lines.size()]);
        }
        bookLists_.push_back(std::move(list));
    }
    // The first featured book is in the first list, so that its book-lists tab always has one.
    if (std::none_of(bookLists_[0].books.begin(), bookLists_[0].books.end(),
                     [](const auto& b) { return b.first == "10001"; })) {
        bookLists_[0].books.emplace(bookLists_[0].books.begin(), "10001", corpus_.lines()[0]);
    }

    // Comments: many on the first book (several pages of 40), none on the fourth, six to eight on the
    // second, a few on the other featured books and none to two on the shorter ones; some name another book
    // in 《》 and some carry a web address.
    for (const Book& book : books_) {
        if (!book.own()) continue;
        const uint64_t r = mix(31, idNumber(book.id));
        size_t count = book.id == "10001"   ? 95
                       : book.id == "10004" ? 0
                       : book.id == "10002" ? 7
                       : book.id[0] == '1'  ? r % 6
                                            : r % 3;
        auto& list = comments_[book.id];
        long long time = now - 86400LL * 60;
        for (size_t c = 0; c < count; ++c) {
            const uint64_t k = mix(37, idNumber(book.id), c);
            time += 60 + static_cast<long long>(k % 86400);
            const auto& lines = corpus_.lines();
            std::string content = lines[k % lines.size()];
            if (k % 5 == 0) content += "推荐《" + books_[(k >> 8) % std::size(kFeatured)].name + "》";
            if (k % 5 == 0 && k % 3 == 0) content += "，书评见 http://www.example.com/review/" + book.id;
            const size_t user = (k >> 16) % std::size(kUserNames);
            list.push_back(Comment{std::to_string(nextCommentId_++), book.id, kUserNames[user],
                                   std::to_string(8000001 + user), content, std::min(time, now - 60)});
        }
    }
}

const Book* Library::book(const std::string& id) const {
    for (const auto& book : books_) {
        if (book.id == id) return &book;
    }
    return nullptr;
}

const BookList* Library::bookList(const std::string& id) const {
    for (const auto& list : bookLists_) {
        if (list.id == id) return &list;
    }
    return nullptr;
}

std::vector<const BookList*> Library::listsWith(const std::string& bookId) const {
    std::vector<const BookList*> out;
    for (const auto& list : bookLists_) {
        for (const auto& entry : list.books) {
            if (entry.first == bookId) {
                out.push_back(&list);
                break;
            }
        }
    }
    return out;
}

std::vector<const Book*> Library::worksOf(const std::string& authorId) const {
    std::vector<const Book*> out;
    for (const auto& book : books_) {
        if (book.authorId == authorId) out.push_back(&book);
    }
    return out;
}

std::string Library::authorName(const std::string& authorId) const {
    const auto it = authors_.find(authorId);
    return it == authors_.end() ? std::string() : it->second;
}

std::string Library::chapterId(const Book& book, int n) {
    return std::to_string(idNumber(book.id) * 10000 + static_cast<uint64_t>(n));
}

int Library::chapterNumber(const Book& book, const std::string& chapterId) {
    if (chapterId.empty() || chapterId.size() > 18 ||
        !std::all_of(chapterId.begin(), chapterId.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const uint64_t id = std::strtoull(chapterId.c_str(), nullptr, 10);
    if (id / 10000 != idNumber(book.id)) return 0;
    const int n = static_cast<int>(id % 10000);
    return n >= 1 && n <= book.chapters ? n : 0;
}

int Library::volumeOf(const Book& book, int n) {
    for (size_t v = 0; v < book.volumes.size(); ++v) {
        const Volume& volume = book.volumes[v];
        if (n >= volume.firstChapter && n < volume.firstChapter + volume.chapterCount)
            return static_cast<int>(v + 1);
    }
    return 0;
}

std::string Library::chapterName(const Book& book, int n) const {
    // The phrases are taken at a fixed stride from a place of the book's own, so that no two chapters
    // of a book are named alike.
    const auto& phrases = corpus_.phrases();
    size_t stride = 7919;
    while (std::gcd(stride, phrases.size()) != 1) ++stride;
    const uint64_t base = mix(41, idNumber(book.id));
    return phrases[(base + static_cast<uint64_t>(n) * stride) % phrases.size()];
}

std::string Library::chapterTitle(const Book& book, int n) const {
    return "第" + std::to_string(n) + "章 " + chapterName(book, n);
}

int Library::chapterLength(const Book& book, int n) const {
    if (n >= 1 && static_cast<size_t>(n) <= book.chapterLengths.size())
        return book.chapterLengths[static_cast<size_t>(n - 1)];
    return 0;
}

Library::Stream::Stream(const Library& library, const Book& book)
    : library_(library),
      book_(idNumber(book.id)),
      size_(library.paragraphLengths_.size()),
      window_(size_ / 2) {}

size_t Library::Stream::at(size_t position) {
    const size_t cycle = position / size_;
    if (order_.empty() || cycle < cycle_) {
        order_.clear();
        cycle_ = 0;
        advance();
    }
    while (cycle_ < cycle) {
        ++cycle_;
        advance();
    }
    return order_[position % size_];
}

void Library::Stream::advance() {
    std::vector<size_t> next(size_);
    for (size_t i = 0; i < size_; ++i) next[i] = i;
    uint64_t k = library_.mix(59, book_, cycle_);
    for (size_t i = size_; i > 1; --i) {
        k = splitmix(k);
        std::swap(next[i - 1], next[k % i]);
    }
    if (!order_.empty()) {
        // The last passages of the cycle before are moved out of the first ones of this cycle, so that
        // chapters on either side of the turn share none.
        std::vector<bool> recent(size_, false);
        for (size_t i = size_ - window_; i < size_; ++i) recent[order_[i]] = true;
        size_t later = window_;
        for (size_t i = 0; i < window_; ++i) {
            if (!recent[next[i]]) continue;
            while (recent[next[later]]) ++later;
            std::swap(next[i], next[later++]);
        }
    }
    order_ = std::move(next);
}

std::vector<std::pair<size_t, size_t>> Library::walk(const Book& book, int n, Stream& stream,
                                                     size_t& position) const {
    // Whole paragraphs of the passages that follow in the book's order, until the chapter has its
    // length; a paragraph that would make it longer than the longest chapter ends its passage early.
    // No passage is taken twice into one chapter, but for a chapter length the server was given that
    // is longer than the whole corpus: that one is a length to reach, with no longest.
    const uint64_t r = mix(43, idNumber(book.id), static_cast<uint64_t>(n));
    const size_t target = chapterLength_ > 0
                              ? static_cast<size_t>(chapterLength_)
                              : kMinChapterLength + r % (kTargetChapterLength - kMinChapterLength + 1);
    const size_t longest = chapterLength_ > 0 ? SIZE_MAX : static_cast<size_t>(kMaxChapterLength);
    std::vector<std::pair<size_t, size_t>> picked;
    std::vector<bool> taken(paragraphLengths_.size(), false);
    size_t takenCount = 0;
    size_t have = 0;
    for (int picks = 0; have < target && picks < 1000000; ++picks) {
        const size_t passage = stream.at(position++);
        if (taken[passage]) {
            if (takenCount < taken.size()) continue;
            taken.assign(taken.size(), false);
            takenCount = 0;
        }
        taken[passage] = true;
        ++takenCount;
        for (size_t p = 0; p < paragraphLengths_[passage].size(); ++p) {
            const size_t mark = have == 0 ? 0 : 1;  // the line break before it
            const size_t size = kIndent + paragraphLengths_[passage][p];
            if (have + mark + size > longest) break;
            picked.emplace_back(passage, p);
            have += mark + size;
            if (have >= target) break;
        }
    }
    return picked;
}

std::vector<std::pair<size_t, size_t>> Library::chapterParagraphs(const Book& book, int n) const {
    if (n < 1 || static_cast<size_t>(n) > book.chapterStarts.size()) return {};
    Stream stream(*this, book);
    size_t position = book.chapterStarts[static_cast<size_t>(n - 1)];
    return walk(book, n, stream, position);
}

std::string Library::chapterText(const Book& book, int n) const {
    std::string text;
    for (const auto& [passage, paragraph] : chapterParagraphs(book, n)) {
        if (!text.empty()) text += "<br>";
        text += "　　" + corpus_.passages()[passage][paragraph];
    }
    return text;
}

std::string Library::synopsis(uint64_t pick) const {
    // The opening sentences of a passage: more than 80 characters where the passage has them, never
    // more than 240.
    const auto& passage = corpus_.passages()[pick % corpus_.passages().size()];
    std::string description;
    for (const auto& paragraph : passage) {
        if (!description.empty()) description += "\n";
        for (const auto& sentence : sentencesOf(paragraph)) {
            if (!description.empty() && characterCount(description) + characterCount(sentence) > 240) break;
            description += sentence;
            if (characterCount(description) > 80) break;
        }
        if (characterCount(description) > 80) break;
    }
    while (!description.empty() && description.back() == '\n') description.pop_back();
    return description;
}

std::string Library::shownText(std::string text) {
    for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at))
        text.replace(at, 4, "\n");
    return text;
}

int Library::packageFirstChapter(int n) {
    return 30 * n - 29;
}

int Library::packageLastChapter(const Book& book, int n) {
    return std::min(30 * n, book.chapters);
}

std::string Library::packageLabel(const Book& book, int n) {
    return "第" + std::to_string(packageFirstChapter(n)) + "-" + std::to_string(packageLastChapter(book, n)) +
           "章";
}

std::optional<std::string> Library::packageFile(const std::string& bookId, int n) const {
    const Book* found = book(bookId);
    if (!found || n < 1 || n > found->packages()) return std::nullopt;
    const Book& b = *found;
    const int first = packageFirstChapter(n);
    const int last = packageLastChapter(b, n);
    std::vector<std::pair<std::string, std::string>> files;
    std::string info = std::string(kHeader) + "<root>";
    for (int c = first; c <= last; ++c) {
        info += "<Chapter title=\"" + xmlEscaped(chapterTitle(b, c)) + "\" name=\"" + chapterId(b, c) +
                ".xml\"/>";
    }
    files.emplace_back("chapterinfo.xml", info + "</root>\n");
    files.emplace_back("bookcover.xml", std::string(kHeader) + "<root>" + element("BookId", b.id) +
                                            element("BookName", b.name) + element("Author", b.author) +
                                            element("AuthorId", b.authorId) +
                                            element("Groom", std::to_string(b.groom)) +
                                            element("NickName", b.childName) +
                                            element("Description", b.description) + "</root>\n");
    files.emplace_back("image", coverPicture(b));
    for (int c = first; c <= last; ++c) {
        files.emplace_back(chapterId(b, c) + ".xml",
                           std::string(kHeader) + "<root>" + element("ChapterId", chapterId(b, c)) +
                               element("ChapterContent", chapterText(b, c)) +
                               element("PreChapterId", c > 1 ? chapterId(b, c - 1) : "") +
                               element("NextChapterId", c < b.chapters ? chapterId(b, c + 1) : "") +
                               "</root>\n");
    }
    const std::optional<std::string> zip = zipBytes(files);
    if (!zip) return std::nullopt;
    std::string file = "foliareaderbag1.0";
    for (size_t at = 0; at < zip->size(); at += 128) {
        const size_t size = std::min<size_t>(128, zip->size() - at);
        file.append(*zip, at, size);
        if (size == 128) file.push_back('\x7f');
    }
    return file;
}

std::string Library::coverPicture(const Book& book) const {
    {
        std::lock_guard lock(mutex_);
        const auto it = covers_.find(book.id);
        if (it != covers_.end()) return it->second;
    }
    std::string png = drawCover(book.name, book.author, book.state(), mix(53, idNumber(book.id)));
    std::lock_guard lock(mutex_);
    return covers_.emplace(book.id, std::move(png)).first->second;
}

std::vector<Comment> Library::comments(const std::string& bookId) const {
    std::lock_guard lock(mutex_);
    const auto it = comments_.find(bookId);
    if (it == comments_.end()) return {};
    return std::vector<Comment>(it->second.rbegin(), it->second.rend());
}

std::vector<Comment> Library::allComments() const {
    std::lock_guard lock(mutex_);
    std::vector<Comment> out;
    for (const auto& [id, list] : comments_) out.insert(out.end(), list.begin(), list.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const Comment& a, const Comment& b) { return a.time < b.time; });
    return out;
}

Comment Library::post(const std::string& bookId, const std::string& userId, const std::string& userName,
                      const std::string& content, long long time) {
    std::lock_guard lock(mutex_);
    Comment comment{std::to_string(nextCommentId_++), bookId, userName, userId, content, time};
    comments_[bookId].push_back(comment);
    return comment;
}

std::string Library::listing() const {
    std::string out;
    for (const auto& book : books_) {
        out += book.id + "\t" + book.name + "\t" + book.author + "\t" + std::to_string(book.chapters) + "\t" +
               std::to_string(book.packages()) + "\n";
    }
    return out;
}

long long Library::now() const {
    return now_ +
           std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - born_).count();
}

}  // namespace sample
