/*
 * Keeps settings as one property list dictionary in memory and writes all of it to a file when it
 * changes. Getters look a key up under the lock and convert what they find to the type asked for;
 * a missing key or a value without a conversion gives zero, false or nothing. The typed setters go
 * through set, which drops a value already held and otherwise calls save. That writes at once, or
 * only marks the data unwritten while a WriteBatch is alive, and the last batch to end then does
 * the writing.
 */
#include "foundation/Defaults.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <memory>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "foundation/TextValue.h"

namespace fnd {

namespace {

// Neither this mutex nor the slot below is destroyed at exit, so late calls still find them; the
// instance itself goes only through resetStandard.
std::mutex& standardMutex() {
    static auto* m = new std::mutex();
    return *m;
}
std::unique_ptr<Defaults>& standardInstance() {
    static auto* p = new std::unique_ptr<Defaults>();
    return *p;
}

// A value of any other kind has no text here: stringForKey passes that on as nothing, and
// arrayForKey gives up the whole array.
std::optional<std::string> scalarText(const PlistValue& v) {
    if (auto* s = v.string()) return *s;
    if (auto* i = v.integer()) return std::to_string(*i);
    if (auto* b = v.boolean()) return std::string(*b ? "1" : "0");
    if (auto* d = v.real()) {
        if (std::isnan(*d)) return std::string("nan");
        if (std::isinf(*d)) return std::string(*d > 0 ? "inf" : "-inf");
        char buf[64];
        // Without a precision to_chars writes the shortest text that reads back as the same
        // double, whatever the locale: 0.1 gives "0.1".
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        if (ec == std::errc()) return std::string(buf, end);
    }
    return std::nullopt;
}

long long saturatingInteger(double d) {
    if (std::isnan(d)) return 0;
    // Casting a double beyond the range of long long is undefined, so both ends are clamped first.
    // This constant rounds to 2^63, one above LLONG_MAX, hence >=. Values in range lose their
    // fraction toward zero: -2.7 gives -2.
    if (d >= 9223372036854775807.0) return LLONG_MAX;
    if (d <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(d);
}

}  // namespace

Defaults& Defaults::standard() {
    std::lock_guard lock(standardMutex());
    auto& p = standardInstance();
    if (!p) p = std::make_unique<Defaults>(Paths::preferences() / "folia.plist");
    return *p;
}

void Defaults::resetStandard() {
    std::lock_guard lock(standardMutex());
    // References got from standard() end here and must not be used afterwards; the next call reads
    // the file anew.
    standardInstance().reset();
}

Defaults::Defaults(std::filesystem::path file) : file_(std::move(file)) {
    // No file yet is an ordinary start with no settings, so nothing is logged.
    if (!Paths::exists(file_)) return;
    std::string text;
    if (!Paths::readFile(file_, text)) {
        Log::error("settings: cannot read %s; starting empty", file_.c_str());
        return;
    }
    auto parsed = Plist::parse(text);
    if (!parsed || !parsed->isDict()) {
        Log::error("settings: %s is not a settings file; starting empty, it is replaced at the next write",
                   file_.c_str());
        return;
    }
    values_ = std::move(*parsed);
}

// Callers hold mutex_ and finish with the pointer before releasing it, since a later set or erase
// may invalidate it.
const PlistValue* Defaults::find(const std::string& key) const {
    return values_.find(key);
}

std::optional<std::string> Defaults::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto* v = find(key);
    if (!v) return std::nullopt;
    return scalarText(*v);
}

long long Defaults::integerForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto* v = find(key);
    if (!v) return 0;
    // Integers are returned directly; a detour through double would lose digits above 2^53.
    if (auto* i = v->integer()) return *i;
    if (auto* d = v->real()) return saturatingInteger(*d);
    if (auto* b = v->boolean()) return *b ? 1 : 0;
    if (auto* s = v->string()) return intValue(*s);
    return 0;
}

double Defaults::doubleForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto* v = find(key);
    if (!v) return 0;
    if (auto* d = v->real()) return *d;
    if (auto* i = v->integer()) return static_cast<double>(*i);
    if (auto* b = v->boolean()) return *b ? 1 : 0;
    if (auto* s = v->string()) return floatValue(*s);
    return 0;
}

bool Defaults::boolForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto* v = find(key);
    if (!v) return false;
    if (auto* b = v->boolean()) return *b;
    if (auto* i = v->integer()) return *i != 0;
    // Any fraction counts as true: 0.5 is true here, although integerForKey makes it 0.
    if (auto* d = v->real()) return *d != 0;
    if (auto* s = v->string()) return boolValue(*s);
    return false;
}

std::optional<std::vector<std::string>> Defaults::arrayForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto* v = find(key);
    if (!v || !v->isArray()) return std::nullopt;
    std::vector<std::string> out;
    for (auto& item : *v->arrayItems()) {
        auto text = scalarText(item);
        // One item without a text form voids the result, so that a caller does not mistake a
        // shortened list for the full one.
        if (!text) return std::nullopt;
        out.push_back(std::move(*text));
    }
    return out;
}

std::optional<double> Defaults::dateForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto* v = find(key);
    // Only a stored date counts; a number under the key is not taken as seconds.
    if (!v || !v->date()) return std::nullopt;
    return v->date()->seconds;
}

bool Defaults::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return find(key) != nullptr;
}

void Defaults::setString(const std::string& key, const std::string& value) {
    set(key, PlistValue(value));
}
void Defaults::setInteger(const std::string& key, long long value) {
    set(key, PlistValue(value));
}
void Defaults::setDouble(const std::string& key, double value) {
    set(key, PlistValue(value));
}
void Defaults::setBool(const std::string& key, bool value) {
    set(key, PlistValue(value));
}
void Defaults::setArray(const std::string& key, const std::vector<std::string>& value) {
    set(key, PlistValue::stringArray(value));
}
void Defaults::setDate(const std::string& key, double seconds) {
    set(key, PlistValue(PlistValue::Date{seconds}));
}

void Defaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing a key that is not there causes no write.
    if (values_.erase(key)) save();
}

bool Defaults::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    return lastWriteOk_;
}

void Defaults::set(const std::string& key, PlistValue value) {
    std::lock_guard lock(mutex_);
    // Setting the value a key already holds (as read from the file or last written to it) leaves the
    // file as it is: the launch sets several settings to what they were, and each write is a sync.
    if (lastWriteOk_) {
        // Left out after a failed write, so that setting the same value again gives the file
        // another try.
        if (const PlistValue* held = values_.find(key); held && *held == value) return;
    }
    values_.set(key, std::move(value));
    save();
}

unsigned long long Defaults::fileWrites() const {
    std::lock_guard lock(mutex_);
    return fileWrites_;
}

void Defaults::save() {
    // Memory already holds the new value, so getters see it during a batch, while lastWriteOk_
    // still tells of the write before.
    if (batches_ > 0) {
        unwritten_ = true;
        return;
    }
    write();
}

void Defaults::write() {
    unwritten_ = false;
    // Counts attempts, failed ones included.
    ++fileWrites_;
    // After a failure the values stay in memory, and the next write takes them along since it
    // covers the whole dictionary.
    lastWriteOk_ = Plist::writeFile(file_, values_, 0600);
    if (!lastWriteOk_) Log::error("settings: cannot write %s", file_.c_str());
}

// Batches are counted, so they may nest or overlap across threads. The Defaults object must
// outlive them, as the destructor uses it.
Defaults::WriteBatch::WriteBatch(Defaults& defaults) : defaults_(defaults) {
    std::lock_guard lock(defaults_.mutex_);
    ++defaults_.batches_;
}

Defaults::WriteBatch::~WriteBatch() {
    std::lock_guard lock(defaults_.mutex_);
    // Ten changed settings within a batch cost one write here, and a batch without changes costs
    // none.
    if (--defaults_.batches_ == 0 && defaults_.unwritten_) defaults_.write();
}

}  // namespace fnd
