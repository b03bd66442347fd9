#pragma once
// The app's sandbox: a home folder holding Documents, Library/Caches and Library/Preferences, and
// the resource folder with the app's images and configuration. Nothing is written outside the home.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace fnd {

class Paths {
public:
    using path = std::filesystem::path;

    // Chooses the home (created with mode 0700 when missing). The default is $XDG_DATA_HOME/folia or
    // ~/.local/share/folia.
    static void setHome(const path& home);
    static path home();
    static path documents();    // home/Documents
    static path caches();       // home/Library/Caches
    static path preferences();  // home/Library/Preferences

    // Resources: a folder set explicitly, else $FOLIA_RESOURCES, else "resources" beside the binary.
    static void setResources(const path& dir);
    static path resources();

    static bool exists(const path& p);
    static bool isReadableFolder(const path& p);
    static bool makeFolders(const path& p);
    static bool removeFile(const path& p);
    static bool removeTree(const path& p);
    // Total size in bytes of the regular files below p (0 when missing).
    static uint64_t folderSize(const path& p);
    // Sum of the sizes the file system reports for every entry below p at any depth, folders and links
    // included (each as itself, never followed), as a file manager's enumerator sees them; 0 when p is
    // missing or not a folder. What a cache-size display counts.
    static double enumeratedSize(const path& p);
    // Removes every entry directly inside p (sub-folders with their contents) and keeps p itself; an
    // entry that cannot be removed is skipped.
    static void removeContents(const path& p);
    // Writes a temporary file beside p, renames it over p, and when Synced fsyncs the file before the
    // rename and the folder after it. The temporary file is named p's name followed by ".tmp<pid>-<n>":
    // the writing process's id, and a random number in decimal.
    // Whether a write waits until the file is on the disk: what a crash must not lose, or a cache, which
    // is made again when it is lost or cut short.
    enum class Durability { Synced, Unsynced };
    static bool atomicWrite(const path& p, std::string_view data, unsigned mode = 0600,
                            Durability durability = Durability::Synced);
    // Removes from folder what atomic writes to the files named by isTarget left behind when their
    // process ended in the middle (killed, or the power lost): the regular files named
    // "<target>.tmp<pid>-<n>" exactly, whose <pid> is not a process running now other than this one. A
    // write under way in another live process of the same home keeps its file (one whose process id was
    // taken again by a live process waits for a later sweep). This process's own are removed: a sweep
    // runs on the main thread, where the app makes its atomic writes, so none of its own is under way and
    // a file with its id was left by an earlier process that had the same id. Answers how many it removed.
    static size_t removeAbandonedTemporaries(const path& folder,
                                             const std::function<bool(std::string_view name)>& isTarget);

    // Whole file as bytes; false when it cannot be read.
    static bool readFile(const path& p, std::string& out);
};

}  // namespace fnd
