/*
 * Hands the text of exceptions escaping the run loop to a handler, and leaves a record on disk
 * when a fatal signal ends the process. What the signal handler reads is laid out beforehand in
 * static storage: the path is copied in at installation, and the breadcrumb alternates between two
 * buffers picked by an atomic index. A later launch parses the file back into reason and
 * breadcrumb, and deletes it when told that record was sent.
 */
#include "device/Crash.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace dev {

namespace {
constexpr int kFatalSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};

// Filled before any handler is installed; the handler reads it and nothing else.
char recordPath[4096];
// Room for the handler to run when the fault is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

// Two copies of the breadcrumb: the handler reads the one `shownBreadcrumb` names; a new one is written
// into the other and then named.
struct BreadcrumbCopy {
    char text[Crash::kSignalBreadcrumbRoom];
    size_t length;
};
BreadcrumbCopy breadcrumbs[2];
std::atomic<int> shownBreadcrumb{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

// Digits are collected lowest first and copied out reversed: 139 is gathered as 9, 3, 1. At most
// 29 bytes are written (7 + 10 + 12) with no terminator, so the caller's 64 leave room for the
// line break.
size_t formatRecord(char* out, int signalNumber) {
    const char head[] = "Signal ";
    const char tail[] = " was raised.";
    size_t n = 0;
    for (const char* p = head; *p; ++p) out[n++] = *p;
    char digits[12];
    size_t d = 0;
    unsigned v = signalNumber < 0 ? 0u : static_cast<unsigned>(signalNumber);
    do {
        digits[d++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && d < sizeof digits);
    while (d) out[n++] = digits[--d];
    for (const char* p = tail; *p; ++p) out[n++] = *p;
    return n;
}

void writeAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, bytes, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        n -= size_t(written);
    }
}

// The record: the reason, a line break, the breadcrumb.
void onFatalSignal(int signalNumber) {
    const int savedErrno = errno;
    // An empty path makes this fail; the signal is then raised again without a record.
    int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char text[64];
        size_t n = formatRecord(text, signalNumber);
        text[n++] = '\n';
        writeAll(fd, text, n);
        // The acquire pairs with the release in setSignalBreadcrumb, so the text and length seen
        // here belong together.
        const BreadcrumbCopy& crumb = breadcrumbs[shownBreadcrumb.load(std::memory_order_acquire)];
        writeAll(fd, crumb.text, crumb.length);
        ::close(fd);
    }
    // The signal being handled is blocked until this handler returns, so the raise below stays
    // pending and takes the default action on return.
    errno = savedErrno;
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}
}  // namespace

std::string Crash::describe(std::exception_ptr e) {
    try {
        // Rethrowing is how the exception's type is reached; a null pointer skips it and gets the
        // fallback text.
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return "unknown exception";
}

void Crash::install(ExceptionHandler onException) {
    if (!onException) {
        fnd::RunLoop::main().setExceptionHandler(nullptr);
        return;
    }
    fnd::RunLoop::main().setExceptionHandler(
        [handler = std::move(onException)](std::exception_ptr e) { handler(describe(e)); });
}

void Crash::uninstall() {
    fnd::RunLoop::main().setExceptionHandler(nullptr);
    for (int s : kFatalSignals) ::signal(s, SIG_DFL);
}

std::filesystem::path Crash::signalRecordPath() {
    return fnd::Paths::home() / "crash-signal.log";
}

void Crash::installSignalHandlers() {
    std::string path = signalRecordPath().string();
    // A path of 4096 bytes or more would leave no room for the terminator; it becomes empty rather
    // than cut, since a cut path would name another file.
    if (path.size() >= sizeof recordPath) path.clear();
    std::memset(recordPath, 0, sizeof recordPath);
    std::memcpy(recordPath, path.data(), path.size());

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = &onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry, so the same fault inside the handler
    // cannot run it again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int s : kFatalSignals) ::sigaction(s, &action, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void Crash::setSignalBreadcrumb(std::string_view breadcrumb) {
    // With 300 bytes and a two-byte character starting at 255, byte 256 is a continuation byte, so
    // the length drops from 256 to 255 and the whole character is left out.
    size_t length = std::min(breadcrumb.size(), kSignalBreadcrumbRoom);
    // Not in the middle of a character: back over its continuation bytes.
    if (length < breadcrumb.size())
        while (length > 0 && (static_cast<unsigned char>(breadcrumb[length]) & 0xC0) == 0x80) --length;
    // Calls must not overlap: two at once would pick the same spare buffer. The index is stored
    // last, after text and length are in place.
    const int next = 1 - shownBreadcrumb.load(std::memory_order_relaxed);
    std::memcpy(breadcrumbs[next].text, breadcrumb.data(), length);
    breadcrumbs[next].length = length;
    shownBreadcrumb.store(next, std::memory_order_release);
}

namespace {
// The record in a file as the handler wrote it: the reason, a line break, the breadcrumb.
std::optional<Crash::SignalRecord> readRecord(const std::filesystem::path& path, bool& emptyFile) {
    std::string text;
    emptyFile = false;
    if (!fnd::Paths::readFile(path, text)) return std::nullopt;
    emptyFile = text.empty();
    if (emptyFile) return std::nullopt;
    Crash::SignalRecord record;
    // Only the first line break separates, so the breadcrumb may hold more of them. Without one,
    // the whole text is the reason.
    const size_t lineEnd = text.find('\n');
    record.reason = text.substr(0, lineEnd);
    if (lineEnd != std::string::npos) record.breadcrumb = text.substr(lineEnd + 1);
    record.file = path;
    return record;
}
}  // namespace

std::optional<Crash::SignalRecord> Crash::pendingSignalRecord() {
    const auto path = signalRecordPath();
    bool emptyFile = false;
    auto record = readRecord(path, emptyFile);
    if (emptyFile) fnd::Paths::removeFile(path);
    return record;
}

void Crash::removeSignalRecord(const SignalRecord& sent) {
    bool emptyFile = false;
    // Read again because a newer signal may have overwritten the same path since; a differing
    // record is kept.
    const auto now = readRecord(sent.file, emptyFile);
    if (now && now->reason == sent.reason && now->breadcrumb == sent.breadcrumb)
        fnd::Paths::removeFile(sent.file);
}

}  // namespace dev
