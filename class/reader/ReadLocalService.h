#pragma once
// Downloaded book packages: the package file "<book id><package number>.flb" in the downloads folder is
// decoded into a zip archive on first use, unpacked into the folder "<book id>_<range>" beside it and
// then deleted; every read after that comes from the folder's XML files.
//
// Package file: the 17-byte signature "foliareaderbag1.0", then the archive in 128-byte blocks, each
// followed by one filler byte that is dropped; the last block may be shorter and ends the file.
//
// Every operation runs synchronously on the caller's thread and reports failure only by its result.
// Ids and names that would reach outside the downloads folder (a book id or package number with
// anything but letters, digits, "_" and "-", a range with "/", a chapter file name that climbs out)
// give the "nothing" result.
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/BagItem.h"
#include "reader/ChapterItem.h"
#include "reader/DirectoryItem.h"

namespace gfx {
class Image;
}

class ReadLocalService {
public:
    using Directory = std::vector<std::shared_ptr<DirectoryItem>>;

    static constexpr const char* kSignature = "foliareaderbag1.0";
    static constexpr size_t kSignatureLength = 17;
    static constexpr size_t kBlockLength = 128;

    ReadLocalService() = delete;

    static std::string getDocumentPath();
    // "<documents>/Foliadownloads/", with the trailing slash.
    static std::string downloadsFolder();
    // The package file's path; nothing for ids that are empty or not plain.
    static std::optional<std::string> packageFilePath(const std::string& bookid, const std::string& bagid);
    // The unpacked folder for a package label such as "第1-30章" ("<downloads>/<book id>_1_30"); nothing
    // when the book id or label is empty or unusable, or the label holds no "第". Does not look at the disk.
    static std::optional<std::string> getFullPathOfBookidCharpt(const std::string& bookid,
                                                                const std::string& charpt);

    // The archive held in a package file's bytes; nothing unless they begin with the signature.
    static std::optional<std::string> decodePackage(std::istream& in);
    // The archive held in the package's file; nothing when the file is missing or not a package.
    static std::optional<std::string> decode2Zip3OfBookidAndBagid(const std::string& bookid,
                                                                  const std::string& bagid);
    // Whether a package file holds a whole archive whose table of contents lists at least one chapter
    // and every listed chapter can be read with its id and text: the archive is unpacked into the
    // scratch folder, which is removed again. A file cut short fails here.
    static bool isReadablePackageFile(const std::filesystem::path& file,
                                      const std::filesystem::path& scratch);
    // Decodes the package file and unpacks it into its folder; on success the package file is deleted.
    // A failed unpack keeps the package file and leaves no folder behind, so the next use tries again.
    static bool getTheRealBookBagOfBookidAndBagidAndCharpt(const std::string& bookid,
                                                           const std::string& bagid,
                                                           const std::string& charpt);

    // The package's table of contents (chapterId: file name, bookChapter: title), unpacking the package
    // when needed; empty when the folder has no readable "chapterinfo.xml"; nothing without a folder.
    static std::optional<Directory> getDirectoryOfBookidAndBagid(const std::string& bookid,
                                                                 const std::string& bagid);
    // Null when the package cannot be opened or "bookcover.xml" cannot be read.
    static std::shared_ptr<BagItem> getBagOfBookidAndBagidAndCharpt(const std::string& bookid,
                                                                    const std::string& bagid,
                                                                    const std::string& charpt);
    static std::shared_ptr<gfx::Image> getImageOfBookidAndBagidAndCharpt(const std::string& bookid,
                                                                         const std::string& bagid,
                                                                         const std::string& charpt);

    // Chapter reads always give an item. The read by file name never unpacks.
    static std::shared_ptr<ChapterItem> getChapterOfBookidAndBagidAndChapterfile(
        const std::string& bookid, const std::string& bagid, const std::string& chapterfile);
    static std::shared_ptr<ChapterItem> getFirstChapterOfBookidAndBagid(const std::string& bookid,
                                                                        const std::string& bagid);
    static std::shared_ptr<ChapterItem> getLastChapterOfBookidAndBagid(const std::string& bookid,
                                                                       const std::string& bagid);
    // At a package's first (last) chapter these cross into the package before (after) it and say in the
    // item's state whether that package is on the device and usable.
    static std::shared_ptr<ChapterItem> getPreChapterOfBookidAndBagidAndChapterfile(
        const std::string& bookid, const std::string& bagid, const std::string& chapterfile);
    static std::shared_ptr<ChapterItem> getNextChapterOfBookidAndBagidAndChapterfile(
        const std::string& bookid, const std::string& bagid, const std::string& chapterfile);

private:
    static std::shared_ptr<ChapterItem> neighbourChapter(const std::string& bookid, const std::string& bagid,
                                                         const std::string& chapterfile, int step);
};
