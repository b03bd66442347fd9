#pragma once
// The settings store: one property-list file, Library/Preferences/"folia.plist" in the home. Values
// are strings, integers, reals, booleans, arrays of strings or dates; a key that was never set (or was
// removed) is absent, which is not the same as an empty string.
//
// Every write goes to disk at once (temporary file, fsync, rename; mode 0600), so a value set just
// before the process is killed is there at the next start. The one exception is a WriteBatch: while one
// is open the changes stay in memory, and its end writes them in one go (the launch sets a dozen
// settings, and each write would be two syncs before the first frame). A file that cannot be read as a
// property list gives an empty store; it is logged and left as it is until the next write replaces it.
// All operations are thread-safe.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/PlistValue.h"

namespace fnd {

class Defaults {
public:
    // The store of the current home, loaded on first use.
    static Defaults& standard();
    // Forgets the loaded store, so the next standard() reads the file of the home then in force. A
    // reference from an earlier standard() is no longer valid after it.
    static void resetStandard();

    explicit Defaults(std::filesystem::path file);
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // A string, or a number written as text (integers in decimal, booleans as "1" or "0"); nullopt when
    // absent or of another kind.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers as they are; a string through intValue / floatValue / boolValue; 0 when absent.
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    // An array of scalars, each as text (as stringForKey writes it); nullopt when absent or not such an
    // array.
    std::optional<std::vector<std::string>> arrayForKey(const std::string& key) const;
    // Seconds since 1970 of a date value (the file keeps whole seconds).
    std::optional<double> dateForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;

    void setString(const std::string& key, const std::string& value);
    void setInteger(const std::string& key, long long value);
    void setDouble(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void setArray(const std::string& key, const std::vector<std::string>& value);
    void setDate(const std::string& key, double seconds);
    void removeObjectForKey(const std::string& key);

    // False after a write that did not reach the disk (the value is kept in memory).
    bool lastWriteSucceeded() const;
    // How many times this store has written its file (failed attempts included), for the tests and
    // benchmarks that check what a stretch of work costs the disk.
    unsigned long long fileWrites() const;

    // Holds back the store's writes from its construction to its end, which writes what changed once
    // (nothing when nothing did). What is set meanwhile is read back at once, but reaches the disk only
    // at the end: a batch is for a short stretch of work that is done again in full should the process
    // die within it. Batches may nest; the outermost one writes. The store must outlive the batch.
    class WriteBatch {
    public:
        explicit WriteBatch(Defaults& defaults);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        Defaults& defaults_;
    };

private:
    void set(const std::string& key, PlistValue value);
    const PlistValue* find(const std::string& key) const;
    // Writes the file now, or marks it for the end of the open batch.
    void save();
    void write();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    PlistValue values_;
    bool lastWriteOk_ = true;
    int batches_ = 0;
    bool unwritten_ = false;
    unsigned long long fileWrites_ = 0;
};

}  // namespace fnd
