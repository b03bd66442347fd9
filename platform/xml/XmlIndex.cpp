#include "xml/XmlIndex.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xml {

namespace {

// Where a child element of the root lies in the text.
struct Placed {
    uint32_t begin;  // its '<'
    uint32_t end;    // just past its last '>'
    uint32_t name;   // which of the names of the children it has
};

// The character classes of element and attribute names and of white space, as the tree reader has
// them: a name starts with a letter, '_', ':' or any byte of a multi-byte character, and goes on with
// those, digits, '-' and '.'.
enum : unsigned char { kSpace = 1, kNameStart = 2, kName = 4 };

struct Classes {
    unsigned char of[256] = {};
    constexpr Classes() {
        for (int c : {' ', '\t', '\r', '\n'}) of[c] = kSpace;
        for (int c = 0; c < 256; ++c) {
            const bool start =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
            const bool rest = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
            if (start) of[c] |= kNameStart;
            if (rest) of[c] |= kName;
        }
    }
};
constexpr Classes kClasses;

bool is(char c, unsigned char cls) {
    // White space and name starts are asked at every step of the walk, which waits for the answer:
    // worked out from the byte, they cost no load from the table.
    const auto u = static_cast<unsigned char>(c);
    if (cls == kSpace)
        return u <= ' ' &&
               ((uint64_t{1} << u) & ((1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r'))) != 0;
    if (cls == kNameStart)
        return static_cast<unsigned char>((u | 0x20) - 'a') < 26 || u == '_' || u == ':' || u >= 0x80;
    return (kClasses.of[u] & cls) != 0;
}

// The end of the run of name characters that starts at p.
inline __attribute__((always_inline)) const char* nameRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto within = [](__m128i v, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes of multi-byte characters are negative as signed bytes.
        __m128i name = _mm_cmplt_epi8(v, zero);
        name = _mm_or_si128(name, within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z'));
        name = _mm_or_si128(name, within(v, '0', '9'));
        for (char c : {'_', ':', '-', '.'}) name = _mm_or_si128(name, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
        if (const int stop = ~_mm_movemask_epi8(name) & 0xFFFF) return p + __builtin_ctz(stop);
    }
#endif
    while (p < end && is(*p, kName)) ++p;
    return p;
}

// The first `c` or NUL at or after p, or end. Sixteen bytes at a step: most runs it crosses are short.
// The walk gives up on a NUL, so the text needs no search for one of its own.
inline __attribute__((always_inline)) const char* findByte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, needle), _mm_cmpeq_epi8(bytes, zero));
        if (const int hits = _mm_movemask_epi8(hit)) return p + __builtin_ctz(hits);
    }
#endif
    while (p < end && *p != c && *p != '\0') ++p;
    return p;
}

// The places of the double quotes and NUL bytes of a text, 64 bytes at a time, for finding where a
// value ends without a search of its own. Asked from places that never go back.
class Quotes {
public:
    explicit Quotes(std::string_view text) : text_(text), blocks_((text.size() + 63) / 64) {}

    // The place of the next '"' or NUL at or after `from`; the text's size when none.
    size_t next(size_t from) {
        size_t block = from / 64;
        if (block >= blocks_) return text_.size();
        load(block);
        uint64_t found = mask_ & (~uint64_t{0} << (from % 64));
        while (!found) {
            if (++block >= blocks_) return text_.size();
            load(block);
            found = mask_;
        }
        return block * 64 + static_cast<size_t>(__builtin_ctzll(found));
    }

private:
    void load(size_t block) {
        if (block == loaded_) return;
        loaded_ = block;
        if (text_.size() - block * 64 < 64) {
            loadTail(block);
            return;
        }
        mask_ = maskOf(text_.data() + block * 64);
    }

    // The last, short block, padded with bytes that are no quote and no NUL.
    __attribute__((noinline)) void loadTail(size_t block) {
        char tail[64];
        std::memset(tail, ' ', sizeof tail);
        std::memcpy(tail, text_.data() + block * 64, text_.size() - block * 64);
        mask_ = maskOf(tail);
    }

    static uint64_t maskOf(const char* p) {
        uint64_t mask = 0;
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i zero = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, zero));
            mask |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(hit))} << (16 * k);
        }
#else
        for (int i = 0; i < 64; ++i)
            if (p[i] == '"' || p[i] == '\0') mask |= uint64_t{1} << i;
#endif
        return mask;
    }

    std::string_view text_;
    size_t blocks_;
    size_t loaded_ = static_cast<size_t>(-1);
    uint64_t mask_ = 0;
};

// Walks a text from mark to mark. Every step that finds something outside the shapes replies take
// gives up, and the text is then read whole; so whatever the walk accepts, the tree reader accepts
// too, element for element. Text between elements can hold anything but '<'; an attribute value
// anything but its quote. A NUL byte anywhere makes it give up too: the tree reader has its own
// reading of those.
struct Later;

class Walk {
public:
    explicit Walk(std::string_view text) : t_(text), quotes_(text) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() { settle(); }

    // Reads the whole text; a text of at least `splitSize` bytes has its later part read by the helper
    // thread meanwhile. Whatever the helper does, the answer is the one a walk on this thread alone
    // would give.
    bool run(uint32_t& rootBegin, uint32_t& rootTagEnd, bool& rootClosed, std::vector<Placed>& placed,
             size_t splitSize, size_t stretches) {
        const bool ok = walk(rootBegin, rootTagEnd, rootClosed, placed, splitSize, stretches);
        settle();
        return ok;
    }

    // How a stretch read on the helper thread ended: failed, at the next stretch's place between two
    // children of the root (or, the last one, at the end of a text read well), or at the first '<' past
    // that place, which then proved not to lie between two children.
    enum class End { kFailed, kClean, kLost };

    // From `at`, a place between two children of the root, which is open, to `until` (or the end of the
    // text). Stops, failing, once `stop` is set.
    End readStretch(size_t at, size_t until, std::string_view root, std::vector<Placed>& placed,
                    const std::atomic<bool>* stop) {
        stop_ = stop;
        watch_ = until;
        open_.push_back(root);
        const bool ok = rest(at, placed);
        return stretchEnd_ != End::kFailed ? stretchEnd_ : ok ? End::kClean : End::kFailed;
    }

    IndexedDocument::Reading reading() const { return reading_; }

private:
    bool walk(uint32_t& rootBegin, uint32_t& rootTagEnd, bool& rootClosed, std::vector<Placed>& placed,
              size_t splitSize, size_t stretches) {
        size_t at = skipSpace(0);
        // The declaration, which is not kept.
        if (startsWith(at, "<?xml") && at + 5 < t_.size() && is(t_[at + 5], kSpace)) {
            const size_t close = t_.find("?>", at + 5);
            if (close == std::string_view::npos || holdsNul(at, close)) return false;
            at = skipSpace(close + 2);
        }
        if (at + 1 >= t_.size() || t_[at] != '<' || !is(t_[at + 1], kNameStart)) return false;
        rootBegin = static_cast<uint32_t>(at);
        std::string_view name;
        if (!startTag(at, name, rootClosed)) return false;
        rootTagEnd = static_cast<uint32_t>(at);
        if (rootClosed) return skipSpace(at) == t_.size();
        open_.push_back(name);
        if (t_.size() >= splitSize) split(at, name, stretches);
        return rest(at, placed);
    }

    bool rest(size_t at, std::vector<Placed>& placed) {
        std::string_view name;
        size_t childBegin = 0;
        while (!open_.empty()) {
            at = static_cast<size_t>(findByte(t_.data() + at, t_.data() + t_.size(), '<') - t_.data());
            if (at >= watch_) [[unlikely]] {
                // At or past the place where the helper reads on (or, on the helper, where its
                // stretch ends).
                bool ok = false;
                if (meet(at, placed, ok)) return ok;
            }
            if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) [[unlikely]]
                return false;
            if (at + 1 >= t_.size() || t_[at] != '<') return false;
            const char next = t_[at + 1];
            if (is(next, kNameStart)) {
                const size_t tagBegin = at;
                bool closed = false;
                if (!sameShape(at, name, closed) && !startTag(at, name, closed)) return false;
                if (open_.size() == 1) childBegin = tagBegin;
                if (!closed)
                    open_.push_back(name);
                else if (open_.size() == 1)
                    keep(placed, place(childBegin, at, name));
            } else if (next == '/') {
                const std::string_view closedName = open_.back();
                if (!endTag(at)) return false;
                if (open_.size() == 1) keep(placed, place(childBegin, at, closedName));
            } else if (startsWith(at, "<!--")) {
                if (!skipPast(at, "-->", 4)) return false;
            } else if (startsWith(at, "<![CDATA[")) {
                if (!skipPast(at, "]]>", 9)) return false;
            } else {
                return false;
            }
        }
        return skipSpace(at) == t_.size();
    }

    // Guesses places along the root's content where a child begins (a tag of the first child's name,
    // after a '>' and any white space), one for each stretch but the first, and offers the text from
    // them to the helper thread.
    void split(size_t at, std::string_view root, size_t stretches);
    // At the first '<' at or past the next place: whether the answer is known (in `ok`). On the calling
    // thread, the helper's stretches are taken from a place the walk arrives at between two children;
    // at a place reached otherwise the walk reads on alone. On the helper, its stretch ends here. `at`
    // moves back when the walk is to go on from an earlier place.
    bool meet(size_t& at, std::vector<Placed>& placed, bool& ok);
    // Adds a stretch the helper read, whose names it numbered on its own.
    void join(std::vector<Placed>& placed, const std::vector<Placed>& more,
              const std::vector<std::string_view>& names);
    // Lets go of the helper's reading, once the helper no longer reads the text.
    void settle();

    // Names are short: a loop costs less than a library call.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    Placed place(size_t begin, size_t end, std::string_view name) {
        // Children mostly share one name, so the last one seen is tried first.
        uint32_t id = last_;
        if (id >= names_.size() || !same(names_[id], name)) {
            id = 0;
            while (id < names_.size() && !same(names_[id], name)) ++id;
            if (id == names_.size()) names_.push_back(name);
            last_ = id;
        }
        return {static_cast<uint32_t>(begin), static_cast<uint32_t>(end), id};
    }

    // The first child shows how long the rows of a list are: the list gets room for as many as the
    // rest of the text would hold, so that it is not copied over and over as it grows. Never more than
    // a place for each 64 bytes, whatever the first child was.
    void keep(std::vector<Placed>& placed, const Placed& child) const {
        placed.push_back(child);
        if (placed.size() != 1) [[likely]]
            return;
        const size_t rest = std::min(t_.size(), watch_) - std::min<size_t>(child.end, watch_);
        placed.reserve(1 + std::min(rest / (child.end - child.begin), rest / 64));
    }

    bool startsWith(size_t at, std::string_view what) const { return t_.substr(at).starts_with(what); }

    size_t skipSpace(size_t at) const {
        while (at < t_.size() && is(t_[at], kSpace)) ++at;
        return at;
    }

    bool holdsNul(size_t from, size_t to) const { return std::memchr(t_.data() + from, 0, to - from); }

    // Moves past the first `what` found `from` bytes after `at`.
    bool skipPast(size_t& at, std::string_view what, size_t from) const {
        const size_t found = t_.find(what, at + from);
        if (found == std::string_view::npos || holdsNul(at, found)) return false;
        at = found + what.size();
        return true;
    }

    size_t nameEnd(size_t at) const {
        return static_cast<size_t>(nameRunEnd(t_.data() + at, t_.data() + t_.size()) - t_.data());
    }

    // At "<name": reads the start tag and its attributes and moves past its '>'. A tag read whole
    // becomes the shape the next ones are matched against (sameShape).
    bool startTag(size_t& at, std::string_view& name, bool& closed) {
        shape_.values.clear();
        shape_.begin = at;
        shape_.end = 0;
        const size_t size = t_.size();
        size_t p = nameEnd(at + 2);
        name = t_.substr(at + 1, p - at - 1);
        if (p == size) return false;
        if (t_[p] != '>' && t_[p] != '/') {
            if (!is(t_[p], kSpace)) return false;
            for (;;) {
                p = skipSpace(p);
                if (p == size || !is(t_[p], kNameStart)) break;
                p = skipSpace(nameEnd(p + 1));
                if (p == size || t_[p] != '=') return false;
                p = skipSpace(p + 1);
                if (p == size) return false;
                size_t close = size;
                if (t_[p] == '"')
                    close = quotes_.next(p + 1);
                else if (t_[p] == '\'')
                    close =
                        static_cast<size_t>(findByte(t_.data() + p + 1, t_.data() + size, '\'') - t_.data());
                if (close == size || t_[close] != t_[p]) return false;
                shape_.values.push_back(
                    {static_cast<uint32_t>(p + 1 - at), static_cast<uint32_t>(close - at)});
                p = close + 1;
                // Attributes are parted by white space.
                if (p < size && !is(t_[p], kSpace)) break;
            }
        }
        if (p == size) return false;
        if (t_[p] == '>') {
            at = p + 1;
            closed = false;
        } else if (t_[p] == '/' && p + 1 < size && t_[p + 1] == '>') {
            at = p + 2;
            closed = true;
        } else {
            return false;
        }
        shape_.end = at;
        shape_.nameSize = name.size();
        shape_.closed = closed;
        compileRow();
        return true;
    }

#if defined(__SSE2__)
    // Readies the bytes outside the values of the tag just read whole for sameRow, when its values are
    // all in double quotes and each stretch between them fits one comparison.
    void compileRow() {
        row_.ready = false;
        const size_t values = shape_.values.size();
        if (values + 1 > Row::kMost) return;
        size_t literal = 0;
        for (size_t k = 0; k <= values; ++k) {
            const size_t to = k < values ? shape_.values[k].first : shape_.end - shape_.begin;
            const size_t n = to - literal;
            if (n > 16 || (k < values && t_[shape_.begin + to - 1] != '"')) return;
            char bytes[16] = {};
            std::memcpy(bytes, t_.data() + shape_.begin + literal, n);
            row_.literals[k] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
                                static_cast<int>((1u << n) - 1), static_cast<uint32_t>(n)};
            if (k < values) literal = shape_.values[k].second;
        }
        row_.count = values + 1;
        row_.ready = true;
    }

    // sameShape for the common shape of a list's rows (see compileRow): each stretch outside the values
    // is one comparison of sixteen bytes, and the quote that ends a value comes from the marks of the
    // quotes. Those stretches hold a quote only where a value opens or closes, so the first quote or
    // NUL after a value's opening quote is where it ends, as startTag finds it; a NUL there fails the
    // comparison of the stretch after it, which begins with a quote.
    bool sameRow(size_t& at, std::string_view& name, bool& closed) {
        if (t_.size() < 16) return false;
        const size_t last = t_.size() - 16;  // each comparison reads sixteen bytes from its place
        const char* text = t_.data();
        size_t p = at;
        for (size_t k = 0;; ++k) {
            const Row::Literal& literal = row_.literals[k];
            if (p > last) return false;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, literal.bytes)) & literal.mask) != literal.mask)
                return false;
            p += literal.size;
            if (k + 1 == row_.count) break;
            p = quotes_.next(p);
        }
        name = t_.substr(at + 1, shape_.nameSize);
        closed = shape_.closed;
        at = p;
        return true;
    }
#else
    void compileRow() {}
#endif

    // Whether the bytes from `from` equal the n bytes of the last tag read whole from its offset `of`.
    bool sameBytes(size_t from, size_t of, size_t n) const {
        if (from + n > t_.size()) return false;
        const char* a = t_.data() + from;
        const char* b = t_.data() + shape_.begin + of;
#if defined(__SSE2__)
        // The shape's tag ended before `from`: sixteen bytes from here mean sixteen from there.
        if (n <= 16 && t_.size() - from >= 16) {
            const __m128i differ = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
            const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128()));
            return (~same & ((1 << n) - 1)) == 0;
        }
#endif
        return std::memcmp(a, b, n) == 0;
    }

    // At "<": reads a start tag that repeats the last one read whole (the same name, attribute names,
    // spacing and quotes, values aside), as the rows of a list do. The walk's reading of a tag turns
    // only on the bytes outside its values and, inside a value, on where its quote or a NUL comes; so
    // a tag with the same bytes outside values whose values end at their quotes reads as the last one
    // did. Anything else is left to startTag.
    bool sameShape(size_t& at, std::string_view& name, bool& closed) {
        if (shape_.end == 0) return false;
#if defined(__SSE2__)
        if (row_.ready) return sameRow(at, name, closed);
#endif
        size_t p = at;
        size_t literal = 0;  // the shape's offset where the bytes outside values go on
        for (const auto& [valueBegin, valueEnd] : shape_.values) {
            const size_t n = valueBegin - literal;
            if (!sameBytes(p, literal, n)) return false;
            p += n;
            const char quote = t_[p - 1];
            const size_t close =
                quote == '"'
                    ? quotes_.next(p)
                    : static_cast<size_t>(findByte(t_.data() + p, t_.data() + t_.size(), quote) - t_.data());
            // The bytes after a value, compared next, begin with its quote, so a NUL found instead
            // fails there.
            if (close == t_.size()) return false;
            p = close;
            literal = valueEnd;
        }
        const size_t n = shape_.end - shape_.begin - literal;
        if (!sameBytes(p, literal, n)) return false;
        name = t_.substr(at + 1, shape_.nameSize);
        closed = shape_.closed;
        at = p + n;
        return true;
    }

    // At "</": the end tag of the innermost open element, white space allowed before its '>'.
    bool endTag(size_t& at) {
        const size_t p = nameEnd(at + 2);
        if (!same(t_.substr(at + 2, p - at - 2), open_.back())) return false;
        const size_t q = skipSpace(p);
        if (q == t_.size() || t_[q] != '>') return false;
        at = q + 1;
        open_.pop_back();
        return true;
    }

public:
    // The distinct names of the root's children, in the order first seen.
    std::vector<std::string_view> names_;

private:
    // The last start tag read whole: where it lies, its name's length, whether it closed on itself, and
    // where each of its attribute values lies from its '<' (past the opening quote, at the closing one).
    struct Shape {
        size_t begin = 0;
        size_t end = 0;  // past its '>'; 0 while there is none
        size_t nameSize = 0;
        bool closed = false;
        std::vector<std::pair<uint32_t, uint32_t>> values;
    };
    Shape shape_;
#if defined(__SSE2__)
    // The shape's bytes outside its values, stretch by stretch, ready for sameRow.
    struct Row {
        static constexpr size_t kMost = 24;
        struct Literal {
            __m128i bytes;  // the stretch, then zeros
            int mask;       // a bit for each byte of it
            uint32_t size;
        };
        bool ready = false;
        size_t count = 0;
        Literal literals[kMost];
    };
    Row row_;
#endif
    uint32_t last_ = 0;
    std::string_view t_;
    Quotes quotes_;
    std::vector<std::string_view> open_;
    // The stretches offered to the helper thread, the next one the walk comes to, and its place (no
    // place while there is none).
    std::shared_ptr<Later> later_;
    size_t next_ = 0;
    size_t watch_ = std::numeric_limits<size_t>::max();
    // On the helper: how its stretch ended at `watch_`.
    End stretchEnd_ = End::kFailed;
    // Set for the helper's walk: the calling thread no longer wants it.
    const std::atomic<bool>* stop_ = nullptr;
    IndexedDocument::Reading reading_ = IndexedDocument::Reading::OneThread;
};

// The later part of a long text, parted at places guessed to lie between two children of the root.
// The helper thread reads the stretches from the last one back, the calling thread from the first one
// on; each takes the next one it comes to, until they meet. A walk reads from such a place as a walk
// of the whole text reads on from it (a tag read in full or compared with the one before reads alike),
// so the calling thread takes what the helper read from a place only once its own walk, or a stretch
// it took, arrived there between two children; the answer is the one a walk on one thread gives, a
// failure in a later stretch included.
struct Later {
    static constexpr size_t kStretches = 8;
    enum : int { kFree, kHelper, kCaller };
    struct Stretch {
        size_t from = 0;  // the '<' of the child it starts at
        std::atomic<int> owner{kFree};
        std::atomic<bool> done{false};  // its reading is over, read by the helper
        Walk::End end = Walk::End::kFailed;
        std::vector<Placed> placed;
        std::vector<std::string_view> names;
    };

    std::string_view text;
    std::string_view root;  // the root's name, for its end tag
    Stretch stretches[kStretches];
    size_t count = 0;
    std::atomic<bool> stop{false};      // the calling thread wants no more of the helper's reading
    std::atomic<bool> finished{false};  // set once the helper is through with the text

    // On the helper thread.
    void read() {
        for (size_t i = count; i-- > 0;) {
            Stretch& stretch = stretches[i];
            int free = kFree;
            if (stop.load(std::memory_order_relaxed) || !stretch.owner.compare_exchange_strong(free, kHelper))
                break;
            Walk walk(text);
            const size_t until = i + 1 < count ? stretches[i + 1].from : std::numeric_limits<size_t>::max();
            stretch.end = walk.readStretch(stretch.from, until, root, stretch.placed, &stop);
            stretch.names = std::move(walk.names_);
            stretch.done.store(true, std::memory_order_release);
            stretch.done.notify_all();
        }
    }
    // On the calling thread: waits until the helper is through with the text, unless it never began.
    void release();
};

// The thread that reads the later part of long texts: started the first time one is wanted, then
// parked until the next. It takes one text at a time; a text offered while it is busy is read on the
// calling thread alone.
class Helper {
public:
    // The process-wide helper; never destroyed, so that the parked thread never outlives it.
    static Helper& shared() {
        static Helper* helper = new Helper;
        return *helper;
    }

    bool offer(std::shared_ptr<Later> later) {
        {
            std::lock_guard lock(mutex_);
            if (busy_) return false;
            if (!started_) {
                try {
                    std::thread(&Helper::park, this).detach();
                } catch (const std::system_error&) {
                    return false;
                }
                started_ = true;
            }
            job_ = std::move(later);
            busy_ = true;
        }
        wake_.notify_one();
        return true;
    }

    // Takes back an offered text the helper has not begun.
    bool takeBack(const Later* later) {
        std::lock_guard lock(mutex_);
        if (job_.get() != later) return false;
        job_.reset();
        busy_ = false;
        return true;
    }

private:
    void park() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return job_ != nullptr; });
            std::shared_ptr<Later> later = std::move(job_);
            job_.reset();
            lock.unlock();
            later->read();
            lock.lock();
            // Free for the next text before this one's caller goes on.
            busy_ = false;
            later->finished.store(true, std::memory_order_release);
            later->finished.notify_all();
            later.reset();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Later> job_;
    bool busy_ = false;  // from an offer until the helper is through with it
    bool started_ = false;
};

void Later::release() {
    stop.store(true, std::memory_order_relaxed);
    if (Helper::shared().takeBack(this)) return;
    while (!finished.load(std::memory_order_acquire)) finished.wait(false, std::memory_order_acquire);
}

void Walk::split(size_t at, std::string_view root, size_t stretches) {
    // The first child's name, which the rows of a list share.
    const size_t first =
        static_cast<size_t>(findByte(t_.data() + at, t_.data() + t_.size(), '<') - t_.data());
    if (first + 1 >= t_.size() || !is(t_[first + 1], kNameStart)) return;
    const std::string_view tag = t_.substr(first, nameEnd(first + 1) - first);
    auto later = std::make_shared<Later>();
    // Each place is looked for a little way after its share of the text; one not found there is left
    // out.
    constexpr size_t kLook = 64 * 1024;
    const size_t content = t_.size() - at;
    stretches = std::clamp<size_t>(stretches, 1, Later::kStretches);
    size_t from = first + 1;
    for (size_t k = 1; k <= stretches; ++k) {
        from = std::max(from, at + content / (stretches + 1) * k);
        const size_t limit = from + kLook;
        for (;;) {
            const size_t found = t_.find(tag, from);
            if (found == std::string_view::npos || found > limit) break;
            from = found + 1;
            const size_t after = found + tag.size();
            if (after >= t_.size() || (t_[after] != '>' && t_[after] != '/' && !is(t_[after], kSpace)))
                continue;
            size_t before = found;
            while (before > at && is(t_[before - 1], kSpace)) --before;
            if (t_[before - 1] != '>') continue;
            later->stretches[later->count++].from = found;
            break;
        }
    }
    if (later->count == 0) return;
    later->text = t_;
    later->root = root;
    if (!Helper::shared().offer(later)) return;
    later_ = std::move(later);
    next_ = 0;
    watch_ = later_->stretches[0].from;
}

void Walk::join(std::vector<Placed>& placed, const std::vector<Placed>& more,
                const std::vector<std::string_view>& names) {
    std::vector<uint32_t> ids(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        uint32_t id = 0;
        while (id < names_.size() && !same(names_[id], names[i])) ++id;
        if (id == names_.size()) names_.push_back(names[i]);
        ids[i] = id;
    }
    for (const Placed& p : more) placed.push_back({p.begin, p.end, ids[p.name]});
}

bool Walk::meet(size_t& at, std::vector<Placed>& placed, bool& ok) {
    const bool between = at == watch_ && open_.size() == 1;
    if (!later_) {
        // The helper's stretch ends here.
        stretchEnd_ = between ? End::kClean : End::kLost;
        ok = false;
        return true;
    }
    Later& later = *later_;
    Later::Stretch& stretch = later.stretches[next_];
    int free = Later::kFree;
    const bool mine = stretch.owner.compare_exchange_strong(free, Later::kCaller);
    if (!between) {
        // The guess fell inside something else: the walk reads on alone, whoever had the stretch.
        reading_ = IndexedDocument::Reading::Discarded;
        watch_ = std::numeric_limits<size_t>::max();
        later.release();
        later_.reset();
        return false;
    }
    if (mine) {
        // The helper has not come this far back: the walk reads this stretch itself.
        if (reading_ == IndexedDocument::Reading::OneThread) reading_ = IndexedDocument::Reading::TakenBack;
        ++next_;
        watch_ = next_ < later.count ? later.stretches[next_].from : std::numeric_limits<size_t>::max();
        if (next_ == later.count) {
            later.release();
            later_.reset();
        }
        return false;
    }
    // The helper has this stretch and every later one: it took them from the last one back, each from
    // a place the one before it arrives at between two children, which is checked in order here.
    while (!stretch.done.load(std::memory_order_acquire)) stretch.done.wait(false, std::memory_order_acquire);
    reading_ = IndexedDocument::Reading::TwoThreads;
    // Room for every stretch at once, not a copy of the list at each one.
    size_t more = 0;
    for (size_t i = next_; i < later.count; ++i) more += later.stretches[i].placed.size();
    placed.reserve(placed.size() + more);
    for (size_t i = next_; i < later.count; ++i) {
        const Later::Stretch& taken = later.stretches[i];
        if (taken.end == End::kFailed) {
            ok = false;
            return true;
        }
        if (taken.end == End::kLost) {
            // The next place proved not to lie between two children: the walk reads on alone from the
            // end of what it took, a place between two children, as if it had come there itself.
            reading_ = IndexedDocument::Reading::Discarded;
            watch_ = std::numeric_limits<size_t>::max();
            at = taken.from;
            later.release();
            later_.reset();
            return false;
        }
        join(placed, taken.placed, taken.names);
    }
    // The last stretch read to a well-formed end.
    ok = true;
    return true;
}

void Walk::settle() {
    if (!later_) return;
    // The text ended, or failed, before the next place.
    if (reading_ == IndexedDocument::Reading::OneThread) reading_ = IndexedDocument::Reading::Discarded;
    watch_ = std::numeric_limits<size_t>::max();
    later_->release();
    later_.reset();
}

}  // namespace

namespace {
std::atomic<size_t> splitSize{256 * 1024};
std::atomic<size_t> splitStretches{8};
thread_local IndexedDocument::Reading lastReading = IndexedDocument::Reading::OneThread;
}  // namespace

void IndexedDocument::setTwoThreadSize(size_t bytes, size_t places) {
    splitSize.store(bytes, std::memory_order_relaxed);
    splitStretches.store(places, std::memory_order_relaxed);
}

IndexedDocument::Reading IndexedDocument::lastReadingOnThisThread() {
    return lastReading;
}

struct IndexedDocument::State {
    // The quick reading: the text, and where each child element of the root lies in it.
    using Child = Placed;
    bool quick = false;
    std::string text;
    std::vector<Child> placed;
    // The whole reading, for texts the quick one leaves to Document::parse.
    Document whole;
    std::vector<Element> built;

    // The root of the whole reading; after the quick one, its start tag closed on itself, read anew on
    // each asking as a child is: a document read for it holds far more memory than the tag, and a list
    // grown page by page keeps every page's reply.
    Element root;
    std::string rootTag;

    size_t count() const { return quick ? placed.size() : built.size(); }
    std::vector<std::string> names;
    Element element(size_t i) const {
        if (!quick) return built[i];
        const Child& c = placed[i];
        return Document::parse(std::string_view(text.data() + c.begin, c.end - c.begin)).root();
    }
};

IndexedDocument IndexedDocument::parse(std::string text) {
    auto state = std::make_shared<State>();
    uint32_t rootBegin = 0, rootTagEnd = 0;
    bool rootClosed = false;
    Walk walk(text);
    const bool quick =
        text.size() < std::numeric_limits<uint32_t>::max() &&
        walk.run(rootBegin, rootTagEnd, rootClosed, state->placed, splitSize.load(std::memory_order_relaxed),
                 splitStretches.load(std::memory_order_relaxed));
    lastReading = walk.reading();
    IndexedDocument result;
    if (quick) {
        state->quick = true;
        state->names.assign(walk.names_.begin(), walk.names_.end());
        // The root alone: its start tag, closed on itself.
        const std::string_view tag(text.data() + rootBegin, rootTagEnd - rootBegin);
        state->rootTag = rootClosed ? std::string(tag) : std::string(tag.substr(0, tag.size() - 1)) + "/>";
        state->text = std::move(text);
    } else {
        state->placed.clear();
        state->whole = Document::parse(text);
        state->root = state->whole.root();
        if (!state->root) return result;
        for (const Element& child : state->root.children()) state->built.push_back(child);
    }
    result.state_ = std::move(state);
    return result;
}

Element IndexedDocument::root() const {
    if (!state_) return {};
    return state_->quick ? Document::parse(state_->rootTag).root() : state_->root;
}

IndexedDocument::Children IndexedDocument::children(std::string_view name) const {
    Children out;
    if (!state_) return out;
    out.state_ = state_;
    const State& state = *state_;
    const size_t n = state.count();
    if (name.empty() || (state.quick && state.names.size() == 1 && state.names.front() == name)) {
        out.every_ = true;
        out.count_ = n;
    } else if (!state.quick) {
        for (size_t i = 0; i < n; ++i)
            if (state.built[i].name() == name) out.picked_.push_back(static_cast<uint32_t>(i));
    } else {
        std::vector<bool> wanted(state.names.size());
        for (size_t id = 0; id < wanted.size(); ++id) wanted[id] = state.names[id] == name;
        for (size_t i = 0; i < n; ++i)
            if (wanted[state.placed[i].name]) out.picked_.push_back(static_cast<uint32_t>(i));
    }
    return out;
}

Element IndexedDocument::Children::operator[](size_t i) const {
    if (!state_ || i >= size()) return {};
    return state_->element(every_ ? i : picked_[i]);
}

}  // namespace xml
