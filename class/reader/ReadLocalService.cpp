/*
 * Finds downloaded packages on disk, unpacks them and reads covers, tables of contents and
 * chapters from their XML files. A package's folder name comes from the book id and the chapter
 * range in its label; when that folder is not readable, the package file is decoded, unpacked
 * beside it, renamed into place and then removed. Chapter reads take the label and book name from
 * the store row and do not unpack by themselves, so the table of contents is read first where the
 * folder may be absent. Previous and next reads walk that table and cross into the adjacent
 * package at its ends.
 */
#include "reader/ReadLocalService.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "codec/Utf8.h"
#include "codec/Zip.h"
#include "foundation/Paths.h"
#include "foundation/TextValue.h"
#include "gfx/Image.h"
#include "service/BreadcrumbScope.h"
#include "store/data.h"
#include "xml/XmlDocument.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVolumeMark = "第";
constexpr std::string_view kChapterMark = "章";

// Ids become parts of file names, so only ASCII letters, digits, '_' and '-' pass. A dot or a
// slash is refused, which keeps an id from naming another folder, and so is an empty id.
bool isPlainId(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A relative name made of real components, so that joining it to a folder stays inside that folder.
bool staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is seen as an empty last part: "a/" leaves
    // start at 2, equal to the size, and is refused, while "a/b.xml" ends with start at 8, past
    // its size of 7.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as an empty one matches at every
// position.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The label's chapter range as the folder name writes it: "第1-30章" gives "1_30".
std::optional<std::string> rangeText(const std::string& label) {
    const size_t first = label.find(kVolumeMark);
    if (first == std::string::npos) return std::nullopt;
    const size_t start = first + kVolumeMark.size();
    // The piece runs to the next "第" or, without one, to the end: substr cuts the oversized count
    // down. "第1章-第30章" therefore gives "1章-" here and "1" after the next step.
    std::string piece = label.substr(start, label.find(kVolumeMark, start) - start);
    piece = piece.substr(0, piece.find(kChapterMark));
    // Both kinds of dash become '_', so "第1—30章" and "第1-30章" lead to the same folder.
    replaceAll(piece, "—", "_");
    replaceAll(piece, "-", "_");
    return piece;
}

// Line breaks as the text system counts them: U+000A to U+000D, U+0085, U+2028 and U+2029.
size_t newlineAt(std::string_view text, size_t at) {
    // Read as unsigned because plain char may be signed, which would make the bytes of multi-byte
    // characters negative. The result is the length of the break in bytes, zero for none; substr
    // shortens at the end of the text, so a cut-off sequence does not match.
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x0A && c <= 0x0D) return 1;
    if (text.substr(at, 2) == "\xC2\x85") return 2;
    if (text.substr(at, 3) == "\xE2\x80\xA8" || text.substr(at, 3) == "\xE2\x80\xA9") return 3;
    return 0;
}

// Tries a break of one, two and three bytes ending exactly at `end`. The lengths must agree: in
// "\nx" the byte two back is a break, but of length 1, so it does not count as one that ends the
// text.
size_t newlineEndingAt(std::string_view text, size_t end) {
    for (size_t length : {size_t{1}, size_t{2}, size_t{3}}) {
        if (end >= length && newlineAt(text, end - length) == length) return length;
    }
    return 0;
}

// The root of an XML file of the package: the file must be UTF-8 and, once line breaks are trimmed
// from both ends, begin with "<?xml" in any case. Anything else gives an empty element.
xml::Element readXmlRoot(const fs::path& file) {
    std::string bytes;
    if (!fnd::Paths::readFile(file, bytes)) return {};
    const codec::CleanResult clean = codec::cleanUTF8(bytes);
    // A single dropped byte refuses the whole file; it is not read in a repaired form.
    if (clean.droppedBytes != 0) return {};
    // Trimming only moves the ends of this view, so `bytes` has to stay unchanged until the parse
    // is done.
    std::string_view text = bytes;
    while (!text.empty()) {
        const size_t n = newlineAt(text, 0);
        if (n == 0) break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const size_t n = newlineEndingAt(text, text.size());
        if (n == 0) break;
        text.remove_suffix(n);
    }
    static constexpr std::string_view kDeclaration = "<?xml";
    // Checked before the loop below indexes the text. Only line breaks were trimmed, so a space
    // ahead of the declaration also makes the file refused.
    if (text.size() < kDeclaration.size()) return {};
    for (size_t i = 0; i < kDeclaration.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kDeclaration[i]) return {};
    }
    return xml::Document::parse(text).root();
}

// Leaves the field untouched when the child is absent. Callers must pass an empty string if
// absence is to read as empty, and must not reuse one that still holds another element's text.
void setFromChild(const xml::Element& root, std::string_view name, std::string& field) {
    if (const xml::Element child = root.child(name)) field = child.text();
}

// Closes files on a thread of its own, started the first time it is needed and then parked. It runs as
// background work: woken, it waits for a free moment instead of taking the processor of the thread that
// handed it a file.
class Closer {
public:
    static void close(int fd) {
        static Closer* closer = new Closer;  // never destroyed: its thread stays parked until exit
        closer->add(fd);
    }

private:
    void add(int fd) {
        {
            std::lock_guard lock(mutex_);
            if (!started_) {
                try {
                    std::thread(&Closer::run, this).detach();
                    // Set only once the thread exists, so that a failed start is tried again with
                    // the next file.
                    started_ = true;
                } catch (const std::system_error&) {
                }
            }
            if (started_) fds_.push_back(fd);
        }
        if (!started_) {
            ::close(fd);
            return;
        }
        wake_.notify_one();
    }

    void run() {
        sched_param normal{};
        // SCHED_BATCH accepts only priority zero, which the empty parameter gives. The result is
        // not checked: if the change is refused, the thread still closes files, at its ordinary
        // policy.
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !fds_.empty(); });
            std::vector<int> fds;
            // Takes the whole queue at once and closes it with the lock released, so a thread
            // handing over a file does not wait for the disk. Files queued meanwhile are not
            // missed, because the wait tests the queue before it sleeps.
            fds.swap(fds_);
            lock.unlock();
            for (int fd : fds) ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> fds_;
    bool started_ = false;
};

// Removes a file whose contents are no longer wanted without waiting for the disk: freeing a file's
// blocks can wait on the device (a file system that discards freed blocks does it there and then),
// and a reader is waiting for the package to open. The name goes at once; the file is held open across
// its removal and closed by the closer thread, where its blocks are freed.
void removeWithoutWaiting(const std::string& file) {
    // Opened before the name goes, since the descriptor is what keeps the blocks from being freed
    // inside removeFile. O_NOFOLLOW makes the open fail on a symbolic link; the file is then just
    // removed, with nothing handed to the closer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    fnd::Paths::removeFile(file);
    if (fd >= 0) Closer::close(fd);
}

// The package's folder, unpacking the package first when the folder is not there to read.
std::optional<fs::path> openFolder(const std::string& bookid, const std::string& bagid,
                                   const std::string& label) {
    const auto folder = ReadLocalService::getFullPathOfBookidCharpt(bookid, label);
    if (!folder) return std::nullopt;
    // A readable folder is taken as the complete package and the package file is not looked at.
    // That holds only because unpacking renames a finished folder into place; writing into the
    // folder directly would break it.
    if (!fnd::Paths::isReadableFolder(*folder) &&
        !ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt(bookid, bagid, label)) {
        return std::nullopt;
    }
    return fs::path(*folder);
}

// Fills the chapter fields from a chapter file of an existing folder; the package's store row must
// have a label and a book name.
void readChapterInto(ChapterItem& item, const std::string& bookid, const std::string& bagid,
                     const std::string& chapterfile, bool withTitle) {
    const std::shared_ptr<Item> row = data().getDataFromBookBagOfBookidBagid(bookid, bagid);
    const std::string label = row->bagname().value_or("");
    const std::string bookName = row->itemTitle().value_or("");
    // Returns before any field is set, so the item keeps its empty text and hasText tells the
    // caller that the read failed.
    if (label.empty() || bookName.empty()) return;
    item.setBookName(bookName);
    // The path is built without openFolder, so nothing is unpacked here: while the folder is
    // missing, the XML read gives no root and the item has a book name but no text.
    const auto folder = ReadLocalService::getFullPathOfBookidCharpt(bookid, label);
    // The chapter file name can come from the package's own table of contents, so it is checked
    // before it is joined to the folder.
    if (!folder || !staysInside(chapterfile)) return;
    const xml::Element root = readXmlRoot(fs::path(*folder) / chapterfile);
    if (!root) return;

    // Fresh strings, so an element the chapter file lacks gives an empty field.
    std::string chapterid, content, pre, next;
    setFromChild(root, "ChapterId", chapterid);
    setFromChild(root, "ChapterContent", content);
    setFromChild(root, "PreChapterId", pre);
    setFromChild(root, "NextChapterId", next);
    item.setChapterid(std::move(chapterid));
    item.setChapterContent(std::move(content));
    item.setPreChapterid(std::move(pre));
    item.setNextChpaterid(std::move(next));
    if (!withTitle) return;

    std::string title;
    if (const auto directory = ReadLocalService::getDirectoryOfBookidAndBagid(bookid, bagid)) {
        // There is no early exit: if several rows name the same file, the title of the last one is
        // used. Without a match the title is set to empty.
        for (const auto& entry : *directory) {
            if (entry->chapterId() == chapterfile) title = entry->bookChapter();
        }
    }
    item.setChapterName(std::move(title));
}

bool hasText(const ChapterItem& item) {
    return !item.chapterid().empty() && !item.chapterContent().empty();
}

// Copies what was read from the chapter file, plus the book name. The package id, file name, title
// and state are left for the caller to set, since they may come from another source.
void copyText(ChapterItem& to, const ChapterItem& from) {
    to.setChapterid(from.chapterid());
    to.setChapterContent(from.chapterContent());
    to.setPreChapterid(from.preChapterid());
    to.setNextChpaterid(from.nextChpaterid());
    to.setBookName(from.bookName());
}

// The first or last entry of a package's table of contents, read as a chapter.
std::shared_ptr<ChapterItem> endChapter(const std::string& bookid, const std::string& bagid, bool last) {
    auto item = std::make_shared<ChapterItem>();
    if (bookid.empty() || bagid.empty()) return item;
    item->setBagid(bagid);
    // Must come before readChapterInto, because this call unpacks the package when its folder is
    // not there and that one does not.
    const auto directory = ReadLocalService::getDirectoryOfBookidAndBagid(bookid, bagid);
    if (!directory || directory->empty()) return item;
    const DirectoryItem& entry = last ? *directory->back() : *directory->front();
    // A row needs both a file name and a title to count. Otherwise the item goes back with just
    // its package id, and no other row is tried.
    if (!entry.chapterId().empty() && !entry.bookChapter().empty()) {
        item->setChapterfile(entry.chapterId());
        item->setChapterName(entry.bookChapter());
    } else {
        item->setChapterfile("");
        item->setChapterName("");
    }
    // The title was already taken from the row, so the table of contents is not read a second
    // time.
    if (!item->chapterfile().empty()) readChapterInto(*item, bookid, bagid, item->chapterfile(), false);
    return item;
}

}  // namespace

std::string ReadLocalService::getDocumentPath() {
    return fnd::Paths::documents().string();
}

// Ends with a slash, so callers append a file or folder name directly.
std::string ReadLocalService::downloadsFolder() {
    return getDocumentPath() + "/Foliadownloads/";
}

// Gives nothing unless both ids are plain. Book "12" with package "3" gives "123.flb" in the
// downloads folder; whether the file exists is not tested.
std::optional<std::string> ReadLocalService::packageFilePath(const std::string& bookid,
                                                             const std::string& bagid) {
    if (!isPlainId(bookid) || !isPlainId(bagid)) return std::nullopt;
    return downloadsFolder() + bookid + bagid + ".flb";
}

// Book "12" with the label "第1-30章" gives the folder "12_1_30". A label without "第" gives nothing,
// so such a package can be neither unpacked nor read.
std::optional<std::string> ReadLocalService::getFullPathOfBookidCharpt(const std::string& bookid,
                                                                       const std::string& charpt) {
    if (!isPlainId(bookid) || charpt.empty()) return std::nullopt;
    const auto range = rangeText(charpt);
    // The label is free text, and a slash in it would turn the one folder name into a path. A
    // range of ".." needs no test, because the book id and '_' in front keep it from being a
    // component of its own.
    if (!range || range->find('/') != std::string::npos || range->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return downloadsFolder() + bookid + "_" + *range;
}

std::optional<std::string> ReadLocalService::decodePackage(std::istream& in) {
    // Sized for a block but used for the signature, which must therefore be no longer than a
    // block.
    char block[kBlockLength];
    in.read(block, kSignatureLength);
    // The count is tested first: a file shorter than the signature leaves part of the buffer
    // unset.
    if (static_cast<size_t>(in.gcount()) != kSignatureLength ||
        std::string_view(block, kSignatureLength) != kSignature) {
        return std::nullopt;
    }
    // The rest is read whole, then each block is moved down over the byte after the one before it:
    // one read and one pass, not a small append per block.
    std::string payload;
    const auto start = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    if (start >= 0 && end >= start) {
        in.seekg(start);
        payload.resize(static_cast<size_t>(end - start));
        in.read(payload.data(), static_cast<std::streamsize>(payload.size()));
        // Cut down to what was really read, in case the file gave less than its measured size.
        payload.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    } else {
        // On a stream that cannot seek, the failed attempt sets the fail bit, which would stop
        // further reading. Clearing it lets the rest be read from the current position.
        in.clear();
        payload.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t to = 0;
    // One byte follows each full block and is skipped. With a block length of 4, "ABCDxEFGHyIJ" is
    // read at 0, 5 and 10 and written at 0, 4 and 8, giving "ABCDEFGHIJ". The target never passes
    // the source, but the two can overlap, hence memmove.
    for (size_t from = 0; from < payload.size(); from += kBlockLength + 1) {
        const size_t n = std::min<size_t>(kBlockLength, payload.size() - from);
        if (to != from) std::memmove(payload.data() + to, payload.data() + from, n);
        to += n;
    }
    payload.resize(to);
    return payload;
}

// Gives nothing for an id that is not plain, a file that cannot be opened or a wrong signature. A
// result is only the decoded bytes; whether they form an archive shows when they are unzipped.
std::optional<std::string> ReadLocalService::decode2Zip3OfBookidAndBagid(const std::string& bookid,
                                                                         const std::string& bagid) {
    const auto file = packageFilePath(bookid, bagid);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    return decodePackage(in);
}

// True means that this call unpacked the package. Once the package file is gone, a further call
// returns false and leaves the folder as it is, so callers test for a readable folder first.
bool ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt(const std::string& bookid,
                                                                  const std::string& bagid,
                                                                  const std::string& charpt) {
    const auto payload = decode2Zip3OfBookidAndBagid(bookid, bagid);
    if (!payload) return false;
    const auto folder = getFullPathOfBookidCharpt(bookid, charpt);
    if (!folder) return false;
    // An archive an earlier version decoded to a file first is not needed: the archive is unpacked
    // from memory.
    fnd::Paths::removeFile(downloadsFolder() + bookid + bagid + "wahaha.zip");

    // Unpacked beside the folder and moved into place whole, so that an archive that breaks off
    // part-way never leaves a folder that later reads would take as the package.
    const fs::path staging = *folder + ".unpacking";
    // A run that ended during unpacking may have left files here, and they would otherwise mix
    // with the new ones.
    fnd::Paths::removeTree(staging);
    if (codec::unzipBufferTo(*payload, staging, true) != codec::UnzipResult::Ok) {
        fnd::Paths::removeTree(staging);
        return false;
    }
    // The old folder goes only after the archive has unpacked completely, and it has to go, since
    // a rename onto a folder with contents fails.
    if (fnd::Paths::exists(*folder)) fnd::Paths::removeTree(*folder);
    std::error_code ec;
    fs::rename(staging, *folder, ec);
    // The package file is still there at this point, so a later call can unpack it again.
    if (ec) {
        fnd::Paths::removeTree(staging);
        return false;
    }
    // Done last, because until the rename has succeeded this file is the source for another
    // attempt. The path has a value here: decoding already succeeded with the same ids.
    removeWithoutWaiting(*packageFilePath(bookid, bagid));
    return true;
}

// Tests a package by unpacking it in full and reading each chapter it lists, stopping at the first
// bad one. The scratch folder is wiped before and after, so it must hold nothing that is still
// wanted; the package file itself stays.
bool ReadLocalService::isReadablePackageFile(const fs::path& file, const fs::path& scratch) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const auto payload = decodePackage(in);
    if (!payload) return false;
    fnd::Paths::removeTree(scratch);
    bool readable = codec::unzipBufferTo(*payload, scratch, true) == codec::UnzipResult::Ok;
    if (readable) {
        const xml::Element contents = readXmlRoot(scratch / "chapterinfo.xml");
        size_t listed = 0;
        for (const xml::Element& chapter : contents.children("Chapter")) {
            ++listed;
            const std::string name = chapter.attribute("name");
            if (!staysInside(name)) {
                readable = false;
                break;
            }
            const xml::Element root = readXmlRoot(scratch / name);
            // Declared inside the loop so that a chapter lacking an element cannot pass with the
            // text of the one before it.
            std::string id, content;
            setFromChild(root, "ChapterId", id);
            setFromChild(root, "ChapterContent", content);
            if (id.empty() || content.empty()) {
                readable = false;
                break;
            }
        }
        // A table of contents that lists no chapter fails too, although the loop found nothing
        // wrong.
        if (listed == 0) readable = false;
    }
    fnd::Paths::removeTree(scratch);
    return readable;
}

// No value means that the folder could not be opened, for instance because the row has no label.
// An empty list means that it was opened but no chapter rows were found; callers test for both.
std::optional<ReadLocalService::Directory> ReadLocalService::getDirectoryOfBookidAndBagid(
    const std::string& bookid, const std::string& bagid) {
    BreadcrumbScope mark("ReadLocalService_getDirectory");
    const std::shared_ptr<Item> row = data().getDataFromBookBagOfBookidBagid(bookid, bagid);
    const auto folder = openFolder(bookid, bagid, row->bagname().value_or(""));
    if (!folder) return std::nullopt;
    Directory list;
    const xml::Element root = readXmlRoot(*folder / "chapterinfo.xml");
    // The "name" attribute is a chapter's file name, so chapterId() of these rows is compared with
    // file names, not with the ChapterId element inside a chapter file.
    for (const xml::Element& chapter : root.children("Chapter")) {
        list.push_back(
            std::make_shared<DirectoryItem>(chapter.attribute("name"), chapter.attribute("title")));
    }
    return list;
}

// May unpack the package as a side effect. Null means that the folder or its cover file could not
// be read, and neighbourChapter relies on this to test whether a package is usable.
std::shared_ptr<BagItem> ReadLocalService::getBagOfBookidAndBagidAndCharpt(const std::string& bookid,
                                                                           const std::string& bagid,
                                                                           const std::string& charpt) {
    BreadcrumbScope mark("ReadLocalService_getBag");
    const auto folder = openFolder(bookid, bagid, charpt);
    if (!folder) return nullptr;
    const xml::Element root = readXmlRoot(*folder / "bookcover.xml");
    if (!root) return nullptr;
    auto bag = std::make_shared<BagItem>();
    std::string value;
    const auto field = [&](std::string_view name) {
        // The string is shared by all the fields. Without the clearing, a cover that lacks
        // AuthorId would get the author's name as its id, since Author is read just before.
        value.clear();
        setFromChild(root, name, value);
        return value;
    };
    bag->setBookId(field("BookId"));
    bag->setBookName(field("BookName"));
    bag->setAuthorName(field("Author"));
    bag->setAuthorId(field("AuthorId"));
    bag->setGroom(field("Groom"));
    bag->setNickName(field("NickName"));
    bag->setDescription(field("Description"));
    return bag;
}

std::shared_ptr<gfx::Image> ReadLocalService::getImageOfBookidAndBagidAndCharpt(const std::string& bookid,
                                                                                const std::string& bagid,
                                                                                const std::string& charpt) {
    BreadcrumbScope mark("ReadLocalService_getImage");
    const auto folder = openFolder(bookid, bagid, charpt);
    if (!folder) return nullptr;
    return gfx::Image::imageWithContentsOfFile((*folder / "image").string());
}

std::shared_ptr<ChapterItem> ReadLocalService::getChapterOfBookidAndBagidAndChapterfile(
    const std::string& bookid, const std::string& bagid, const std::string& chapterfile) {
    BreadcrumbScope mark("ReadLocalService_getChapter");
    auto item = std::make_shared<ChapterItem>();
    if (bookid.empty() || bagid.empty() || chapterfile.empty()) return item;
    // Set before the read, so the item names its package and file even when no text is found. Its
    // state stays kFound in that case, so the caller has to test the text.
    item->setBagid(bagid);
    item->setChapterfile(chapterfile);
    readChapterInto(*item, bookid, bagid, chapterfile, true);
    return item;
}

std::shared_ptr<ChapterItem> ReadLocalService::getFirstChapterOfBookidAndBagid(const std::string& bookid,
                                                                               const std::string& bagid) {
    BreadcrumbScope mark("ReadLocalService_getFirstChapter");
    return endChapter(bookid, bagid, false);
}

std::shared_ptr<ChapterItem> ReadLocalService::getLastChapterOfBookidAndBagid(const std::string& bookid,
                                                                              const std::string& bagid) {
    BreadcrumbScope mark("ReadLocalService_getLastChapter");
    return endChapter(bookid, bagid, true);
}

std::shared_ptr<ChapterItem> ReadLocalService::getPreChapterOfBookidAndBagidAndChapterfile(
    const std::string& bookid, const std::string& bagid, const std::string& chapterfile) {
    BreadcrumbScope mark("ReadLocalService_getPreChapter");
    return neighbourChapter(bookid, bagid, chapterfile, -1);
}

std::shared_ptr<ChapterItem> ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile(
    const std::string& bookid, const std::string& bagid, const std::string& chapterfile) {
    BreadcrumbScope mark("ReadLocalService_getNextChapter");
    return neighbourChapter(bookid, bagid, chapterfile, 1);
}

// A step of -1 goes to the previous chapter and 1 to the next. The early returns leave the state
// at its initial kFound with no text, so kFound alone does not prove that a chapter was read.
std::shared_ptr<ChapterItem> ReadLocalService::neighbourChapter(const std::string& bookid,
                                                                const std::string& bagid,
                                                                const std::string& chapterfile, int step) {
    auto item = std::make_shared<ChapterItem>();
    if (bookid.empty() || bagid.empty() || chapterfile.empty()) return item;
    item->setBagid(bagid);
    const auto directory = getDirectoryOfBookidAndBagid(bookid, bagid);
    if (!directory || directory->empty()) return item;
    size_t index = 0;
    while (index < directory->size() && (*directory)[index]->chapterId() != chapterfile) ++index;
    if (index == directory->size()) return item;

    // Tested before the index is moved, because it is unsigned and 0 - 1 would wrap. With three
    // rows, index 2 and step 1, 3 < 3 is false and the search moves on to the adjacent package.
    const bool inside = step < 0 ? index > 0 : index + 1 < directory->size();
    if (inside) {
        const DirectoryItem& entry = *(*directory)[step < 0 ? index - 1 : index + 1];
        if (!entry.chapterId().empty() && !entry.bookChapter().empty()) {
            item->setChapterfile(entry.chapterId());
            item->setChapterName(entry.bookChapter());
            const auto read = getChapterOfBookidAndBagidAndChapterfile(bookid, bagid, entry.chapterId());
            // The title already set from the row stays, as copyText does not carry one. When the
            // read fails, the item still names the file and title but has no text.
            if (hasText(*read)) copyText(*item, *read);
        }
        // A neighbour inside this package settles the result, even if its row is incomplete or its
        // file unreadable; the adjacent package is not tried instead.
        return item;
    }

    // Adjacent packages are found by number: package "12" with step 1 looks for "13". The value is
    // widened before the step is added, so the largest 32-bit number does not overflow.
    const long long neighbour = static_cast<long long>(fnd::intValue32(bagid)) + step;
    const std::string neighbourId = std::to_string(neighbour);
    const std::shared_ptr<Item> row = data().getDataFromBookBagOfBookidBagid(bookid, neighbourId);
    // A row without an item id counts as no row at all.
    if (row->itemId().value_or("").empty()) {
        item->setState(ChapterItem::kNoNeighbour);
        return item;
    }
    // The state is tested first, so a package not marked "2" is not unpacked. For one that is, the
    // cover read also creates the folder if needed.
    if (row->state().value_or("") != "2" ||
        !getBagOfBookidAndBagidAndCharpt(*row->itemId(), neighbourId, row->bagname().value_or(""))) {
        item->setState(ChapterItem::kNeighbourNotUsable);
        return item;
    }
    // Going back enters the adjacent package at its last chapter, going forward at its first, so
    // reading continues in order.
    const auto other = step < 0 ? getLastChapterOfBookidAndBagid(bookid, neighbourId)
                                : getFirstChapterOfBookidAndBagid(bookid, neighbourId);
    if (!hasText(*other)) {
        item->setState(ChapterItem::kNeighbourNotUsable);
        return item;
    }
    // Replaces the package id set at the start. A caller that steps on from this chapter must pass
    // this id, because the file name belongs to the adjacent package.
    item->setBagid(other->bagid());
    item->setChapterfile(other->chapterfile());
    item->setChapterName(other->chapterName());
    copyText(*item, *other);
    item->setState(ChapterItem::kFound);
    return item;
}
