#include "ShelfArea.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "RequestChecks.h"
#include "XmlText.h"
#include "codec/Zip.h"

namespace sample {
namespace {

struct SampleBook {
    const char* id;
    const char* title;
    const char* author;
    const char* authorId;
    const char* kind;
    int chapters;
    // Followers see new chapters of this book until they mark them seen.
    bool updating;
};

const SampleBook kLibrary[] = {
    {"1001", "青云山下", "林间客", "501", "仙侠", 65, true},
    {"1002", "长街旧梦", "苏晚", "502", "都市", 40, false},
    {"1003", "北境烽烟", "寒江雪", "503", "历史", 30, true},
};

const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A 1 x 1 picture for the package covers.
const std::string kCoverPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x38\xd1\x63\xf3\x1f\x00\x06\x40"
    "\x02\x90\x14\x01\x5d\x89\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

const SampleBook* findBook(const std::string& id) {
    for (const auto& book : kLibrary) {
        if (id == book.id) return &book;
    }
    return nullptr;
}

int packageCount(const SampleBook& book) {
    return (book.chapters + 29) / 30;
}

std::string chapterFile(const SampleBook& book, int chapter) {
    return std::string(book.id) + "_" + std::to_string(chapter) + ".xml";
}

std::string chapterTitle(int chapter) {
    return "第" + std::to_string(chapter) + "章";
}

std::string chapterId(const SampleBook& book, int chapter) {
    return std::to_string(std::stol(book.id) * 10000 + chapter);
}

// The files of the unpacked folder of package n.
std::vector<std::pair<std::string, std::string>> packageEntries(const SampleBook& book, int package) {
    const int first = 30 * package - 29;
    const int last = std::min(30 * package, book.chapters);
    std::vector<std::pair<std::string, std::string>> files;
    std::string info = std::string(kHeader) + "<root>";
    for (int c = first; c <= last; ++c) {
        info += "<Chapter title=\"" + chapterTitle(c) + "\" name=\"" + chapterFile(book, c) + "\"/>";
    }
    info += "</root>\n";
    files.emplace_back("chapterinfo.xml", info);
    files.emplace_back("bookcover.xml", std::string(kHeader) + "<root><BookId>" + book.id +
                                            "</BookId><BookName>" + book.title + "</BookName><Author>" +
                                            book.author + "</Author><AuthorId>" + book.authorId +
                                            "</AuthorId><Groom>样书</Groom><NickName>" + book.author +
                                            "</NickName><Description>" + xmlEscaped(book.title) +
                                            "，示例书库的一本书。</Description></root>\n");
    files.emplace_back("image", kCoverPicture);
    for (int c = first; c <= last; ++c) {
        const std::string previous = c > 1 ? chapterId(book, c - 1) : "";
        const std::string next = c < book.chapters ? chapterId(book, c + 1) : "";
        files.emplace_back(chapterFile(book, c),
                           std::string(kHeader) + "<root><ChapterId>" + chapterId(book, c) +
                               "</ChapterId><ChapterContent>" + chapterTitle(c) + "<br>" + book.title +
                               "的第" + std::to_string(c) +
                               "章正文。<br/>山风吹过，夜色渐深。</ChapterContent><PreChapterId>" + previous +
                               "</PreChapterId><NextChapterId>" + next + "</NextChapterId></root>\n");
    }
    return files;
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

struct Follow {
    std::string id;
    std::string bookId;
    bool seen = false;
};

struct Collected {
    std::string colId;
    std::string bookId;
    long long time = 0;
};

// What each user id has followed, collected and looked at.
class ShelfState {
public:
    static constexpr size_t kFollowLimit = 50;

    std::mutex mutex;
    std::map<std::string, std::vector<Follow>> follows;
    std::map<std::string, std::vector<Collected>> collections;
    std::map<std::string, std::vector<std::string>> looks;
    long long nextId = 1;
};

void append(std::vector<std::string>& to, std::vector<std::string> from) {
    for (auto& p : from) to.push_back(std::move(p));
}

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The suffix, the fields, and a user id that is a number.
void checkRequest(const SampleRequest& request, const SampleContext& context,
                  const std::vector<std::string>& fields, std::vector<std::string>& problems) {
    append(problems, RequestChecks::suffix(request, context.op));
    append(problems, RequestChecks::queryFields(request, fields));
    if (std::find(fields.begin(), fields.end(), "user_id") != fields.end()) {
        const auto user = request.queryValue("user_id");
        if (user && !allDigits(*user)) problems.push_back("user_id \"" + *user + "\" is not a number");
    }
}

std::string value(const SampleRequest& request, const char* name) {
    return request.queryValue(name).value_or("");
}

std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string id =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!id.empty()) ids.push_back(id);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

SampleReply stateReply(const std::string& state, const std::string& extra = "") {
    return SampleReply::xml(std::string(kHeader) + "<root><state>" + state + "</state>" + extra +
                            "</root>\n");
}

SampleReply codeReply(const std::string& code, const std::string& attributes = "") {
    return SampleReply::xml(std::string(kHeader) + "<root code=\"" + code + "\"" + attributes + "/>\n");
}

void installPackages(Router& router, SampleContext& context) {
    router.add("GET", "/reader/bc_down_chapters.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bookId", "pageIndex", "pagesize"}, problems);
                   const std::string bookId = value(request, "bookId");
                   const SampleBook* book = findBook(bookId);
                   const int count = book ? packageCount(*book) : 0;
                   std::string body = std::string(kHeader) + "<Root PageIndex=\"" +
                                      xmlEscaped(value(request, "pageIndex")) + "\" TotalCount=\"" +
                                      std::to_string(count) + "\" BookId=\"" + xmlEscaped(bookId) + "\">";
                   for (int n = 1; n <= count; ++n) {
                       body += "<Chapters id=\"" + std::to_string(n) + "\" Description=\"第" +
                               std::to_string(30 * n - 29) + "-" + std::to_string(30 * n) + "章\" url=\"\"/>";
                   }
                   return SampleReply::xml(body + "</Root>\n");
               });
    router.add("GET", "/reader/bc_chapter_download.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bid", "zid", "znum", "vs"}, problems);
                   if (value(request, "znum") != "30") problems.push_back("znum is not 30");
                   if (value(request, "vs") != "1.0") problems.push_back("vs is not 1.0");
                   const std::string zid = value(request, "zid");
                   std::optional<std::string> file;
                   if (allDigits(zid) && zid.size() < 9) {
                       const int first = std::stoi(zid);
                       if ((first - 1) % 30 == 0) {
                           file = ShelfArea::packageFile(value(request, "bid"), (first - 1) / 30 + 1);
                       } else {
                           problems.push_back("zid " + zid + " is not the first chapter of a package");
                       }
                   }
                   if (!file)
                       return SampleReply{404, "<html><body>no such package</body></html>", "text/html"};
                   return SampleReply{200, *file, "application/octet-stream"};
               });
}

void installFollows(Router& router, SampleContext& context, std::shared_ptr<ShelfState> state) {
    const std::string path = "/reader/bc_reader_update_remind.php";
    router.add("GET", path, "act", "add",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bid", "user_id", "session"}, problems);
                   const std::string bookId = value(request, "bid");
                   if (!findBook(bookId)) return stateReply("0");
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->follows[value(request, "user_id")];
                   for (const auto& f : mine) {
                       if (f.bookId == bookId)
                           return stateReply("1", "<SubscriptionId>" + f.id + "</SubscriptionId>");
                   }
                   if (mine.size() >= ShelfState::kFollowLimit) return stateReply("2");
                   mine.push_back(Follow{std::to_string(state->nextId++), bookId, false});
                   return stateReply("1", "<SubscriptionId>" + mine.back().id + "</SubscriptionId>");
               });
    router.add("GET", path, "act", "minus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->follows[value(request, "user_id")];
                   const std::string id = value(request, "id");
                   const auto before = mine.size();
                   std::erase_if(mine, [&](const Follow& f) { return f.id == id; });
                   return stateReply(mine.size() < before ? "1" : "0");
               });
    router.add("GET", path, "act", "list",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   std::string body = std::string(kHeader) + "<root>";
                   for (const auto& f : state->follows[value(request, "user_id")]) {
                       const SampleBook* book = findBook(f.bookId);
                       if (!book) continue;
                       const bool update = book->updating && !f.seen;
                       body += "<Item id=\"" + f.id + "\" bookid=\"" + book->id + "\" bookTitle=\"" +
                               book->title + "\" updateChapter=\"" + chapterTitle(book->chapters) +
                               "\" isUpdate=\"" + (update ? "1" : "0") + "\"/>";
                   }
                   return SampleReply::xml(body + "</root>\n");
               });
    router.add("GET", path, "act", "ilook",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "bid", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   for (auto& f : state->follows[value(request, "user_id")]) {
                       if (f.bookId == value(request, "bid")) f.seen = true;
                   }
                   return stateReply("1");
               });
}

void installCollections(Router& router, SampleContext& context, std::shared_ptr<ShelfState> state) {
    const std::string path = "/reader/bc_user_collection.php";
    router.add("GET", path, "action", "plus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bookid", "user_id", "session"}, problems);
                   const std::string bookId = value(request, "bookid");
                   if (!findBook(bookId)) return codeReply("0");
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->collections[value(request, "user_id")];
                   for (const auto& c : mine) {
                       if (c.bookId == bookId) return codeReply("1", " ColId=\"" + c.colId + "\"");
                   }
                   mine.push_back(Collected{std::to_string(state->nextId++), bookId, std::time(nullptr)});
                   return codeReply("100", " ColId=\"" + mine.back().colId + "\"");
               });
    router.add("GET", path, "action", "minus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"col_id", "user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->collections[value(request, "user_id")];
                   const std::string colId = value(request, "col_id");
                   const auto before = mine.size();
                   std::erase_if(mine, [&](const Collected& c) { return c.colId == colId; });
                   return codeReply(mine.size() < before ? "100" : "0");
               });
    router.add("GET", path, "action", "batch_plus_minus",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   std::string body = std::string(kHeader) + "<root code=\"100\">";
                   for (const auto& c : state->collections[value(request, "user_id")]) {
                       const SampleBook* book = findBook(c.bookId);
                       if (!book) continue;
                       body += "<ColBook bookid=\"" + c.bookId + "\" bookname=\"" + book->title +
                               "\" author=\"" + book->author + "\" time=\"" + std::to_string(c.time) +
                               "\" booktype=\"" + book->kind + "\" ColId=\"" + c.colId + "\"/>";
                   }
                   return SampleReply::xml(body + "</root>\n");
               });
}

void installBookInfo(Router& router, SampleContext& context, std::shared_ptr<ShelfState> state) {
    router.add("GET", "/reader/bc_get_bookinfos.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bookId"}, problems);
                   std::string body = std::string(kHeader) + "<root>";
                   for (const auto& id : splitIds(value(request, "bookId"))) {
                       const SampleBook* book = findBook(id);
                       body += "<Book><BookId>" + xmlEscaped(id) + "</BookId><NumChapter>" +
                               std::to_string(book ? book->chapters : 0) + "</NumChapter></Book>";
                   }
                   return SampleReply::xml(body + "</root>\n");
               });
    router.add("GET", "/reader/tag/bc_book_iwatch.php",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "bid", "session"}, problems);
                   const std::string bookId = value(request, "bid");
                   if (!findBook(bookId)) return codeReply("0");
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->looks[value(request, "user_id")];
                   std::erase(mine, bookId);
                   mine.insert(mine.begin(), bookId);
                   return codeReply("1");
               });
    router.add("GET", "/reader/tag/bc_book_userlook.php",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   std::string body = std::string(kHeader) + "<tagItems>";
                   for (const auto& id : state->looks[value(request, "user_id")]) {
                       const SampleBook* book = findBook(id);
                       body += "<item bookid=\"" + id + "\" title=\"" + book->title +
                               "\" imageurl=\"\" number=\"" + std::to_string(book->chapters) + "\" tag=\"" +
                               book->kind + "\"/>";
                   }
                   return SampleReply::xml(body + "</tagItems>\n");
               });
    router.add("GET", "/reader/tag/bc_book_deliwatch_book.php",
               [&context, state](const SampleRequest& request, std::vector<std::string>& problems) {
                   checkRequest(request, context, {"bid", "user_id", "session"}, problems);
                   std::lock_guard lock(state->mutex);
                   auto& mine = state->looks[value(request, "user_id")];
                   const auto before = mine.size();
                   for (const auto& id : splitIds(value(request, "bid"))) std::erase(mine, id);
                   return codeReply(mine.size() < before ? "1" : "0");
               });
}

}  // namespace

std::optional<std::string> ShelfArea::packageFile(const std::string& bookId, int package) {
    const SampleBook* book = findBook(bookId);
    if (!book || package < 1 || package > packageCount(*book)) return std::nullopt;
    const std::optional<std::string> zip = zipBytes(packageEntries(*book, package));
    if (!zip) return std::nullopt;
    std::string file = "foliareaderbag1.0";
    for (size_t at = 0; at < zip->size(); at += 128) {
        const size_t length = std::min<size_t>(128, zip->size() - at);
        file.append(*zip, at, length);
        if (length == 128) file.push_back('\x7f');
    }
    return file;
}

void ShelfArea::install(Router& router, SampleContext& context) {
    auto state = std::make_shared<ShelfState>();
    installPackages(router, context);
    installFollows(router, context, state);
    installCollections(router, context, state);
    installBookInfo(router, context, state);
}

}  // namespace sample
