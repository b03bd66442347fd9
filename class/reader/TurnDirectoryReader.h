#pragma once
// What the table of contents asks of the reading screen directly below it on the navigation stack:
// reload at a picked chapter or bookmark, or redraw after bookmarks were deleted here.
#include <string>

class TurnDirectoryReader {
public:
    virtual ~TurnDirectoryReader() = default;
    // A chapter id online, a chapter file name in package mode.
    virtual void reLoadByIdOrName(const std::string& idOrName) = 0;
    virtual void refresh() = 0;
    virtual void reLoadOnlineOfBookidAndChapteridAndWordindex(const std::string& bookid,
                                                              const std::string& chapterid,
                                                              int wordindex) = 0;
    virtual void reLoadLocalOfBookidAndBagidAndChapterfileAndWordindex(const std::string& bookid,
                                                                       const std::string& bagid,
                                                                       const std::string& chapterfile,
                                                                       int wordindex) = 0;
    virtual void setAuthorLocal(const std::string& author) = 0;
};
