/*
 * Writes a crash report on the first of five fatal signals, then lets the signal kill the process
 * with its default action. The report holds the signal number and name, every set named value, and
 * a symbolic backtrace, in a file named after the time and process ID in a prepared folder.
 * Everything the handler reads is static and filled beforehand. start copies the folder path into
 * a fixed buffer, warms up the unwinder, sets an alternate stack and installs handlers, keeping
 * the previous actions for stop to restore. setValue fills fixed key/value slots, hiding each slot
 * while it changes.
 */
#include "kit/telemetry/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <system_error>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace kit {

namespace {

// Everything the handler touches lives here, allocated before any crash.
struct NamedValue {
    // The extra byte holds the terminator. used is the only flag the handler reads to decide
    // whether the slot is printed.
    char key[CrashReporter::maxKeyLength + 1];
    char value[CrashReporter::maxValueLength + 1];
    volatile sig_atomic_t used;
};

constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t maxFrames = 64;
// start refuses any folder path of this length or longer, so the copy in reportFolder is never
// cut.
constexpr std::size_t folderCapacity = 3072;

NamedValue namedValues[CrashReporter::maxValues];
char reportFolder[folderCapacity];
// Entry i holds the action that was in place for handledSignals[i], and stop reinstalls it.
struct sigaction previousActions[std::size(handledSignals)];
// Set on the first entry to the handler. Any later signal, from another thread or a fault inside
// writeReport, skips the report.
std::atomic<bool> reporting{false};
// A separate 64 KiB stack lets the handler run even when the fault was a stack overflow.
alignas(16) char alternateStack[64 * 1024];

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Async-signal-safe output helpers: fixed buffers, write(2) only.
void writeText(int fd, const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Writes the decimal digits of `number` into `buffer` (at least 21 bytes) and returns it.
char* formatNumber(unsigned long long number, char* buffer) {
    char digits[21];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    for (int i = 0; i < count; ++i) buffer[i] = digits[count - 1 - i];
    buffer[count] = '\0';
    return buffer;
}

void writeNumber(int fd, unsigned long long number) {
    char buffer[21];
    writeText(fd, formatNumber(number, buffer));
}

// Appends `text` to the path being built, never past its end.
void appendTo(char* path, std::size_t capacity, const char* text) {
    std::size_t used = std::strlen(path);
    std::size_t length = std::strlen(text);
    // Example: capacity 10, used 7, text of 5 keeps 2 characters at indexes 7 and 8, with the
    // terminator at 9. This needs used to be below capacity.
    if (used + length + 1 > capacity) length = capacity - used - 1;
    std::memcpy(path + used, text, length);
    path[used + length] = '\0';
}

void writeReport(int sig) {
    // The folder is under 3072 bytes. The rest, "/crash-", two numbers of up to 20 digits, "-" and
    // ".txt", takes at most 52 bytes plus the terminator, well inside the extra 64.
    char path[folderCapacity + 64];
    char number[21];
    path[0] = '\0';
    appendTo(path, sizeof path, reportFolder);
    appendTo(path, sizeof path, "/crash-");
    appendTo(path, sizeof path, formatNumber(static_cast<unsigned long long>(::time(nullptr)), number));
    appendTo(path, sizeof path, "-");
    appendTo(path, sizeof path, formatNumber(static_cast<unsigned long long>(::getpid()), number));
    appendTo(path, sizeof path, ".txt");

    // Readable by the owner only. Two crashes in the same second from the same process ID would
    // overwrite one file.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    writeText(fd, "signal: ");
    writeNumber(fd, static_cast<unsigned long long>(sig));
    writeText(fd, " ");
    writeText(fd, signalName(sig));
    writeText(fd, "\nvalues:\n");
    // Slots with used at 0 are skipped, including a slot setValue is rewriting at that moment.
    for (const NamedValue& named : namedValues) {
        if (!named.used) continue;
        writeText(fd, "  ");
        writeText(fd, named.key);
        writeText(fd, ": ");
        writeText(fd, named.value);
        writeText(fd, "\n");
    }
    writeText(fd, "backtrace:\n");
    void* frames[maxFrames];
    // backtrace_symbols_fd writes the symbols straight to the file rather than building strings in
    // allocated memory.
    int count = ::backtrace(frames, static_cast<int>(maxFrames));
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

// After the report, the default action is restored and the signal raised again, so the process
// still dies of that signal.
void handleSignal(int sig, siginfo_t*, void*) {
    // A second fault while reporting (or in another thread) goes straight to the default action.
    if (!reporting.exchange(true)) writeReport(sig);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The text is cut to capacity - 1 bytes so the terminator always fits. capacity must be at least
// 1.
void copyBounded(char* destination, std::size_t capacity, std::string_view text) {
    std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

} // namespace

CrashReporter& CrashReporter::sharedInstance() {
    static CrashReporter reporter;
    return reporter;
}

// Does nothing while already started. If the path check fails, folder_ and apiKey_ are still set
// but no handler is installed. A failure to create the folder is ignored, and then open in the
// handler fails and no report is written.
void CrashReporter::start(const std::string& apiKey, const std::filesystem::path& folder) {
    if (started_) return;
    apiKey_ = apiKey;
    folder_ = folder.empty() ? Paths::data() / "crashes" : folder;
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    // The check uses >= because one byte of the buffer is needed for the terminator.
    if (folder_.native().size() >= folderCapacity) {
        logError("Crash reporter: the report folder's path is too long; not started");
        return;
    }
    copyBounded(reportFolder, folderCapacity, folder_.native());

    // backtrace() loads its unwinder on first use, which allocates: do that now, not in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    // sigaltstack affects only the calling thread, so only the thread that calls start gets the
    // alternate stack.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);
    // Cleared so that starting again after a stop reports the next crash.
    reporting = false;
    started_ = true;
    logInfo(apiKey_.empty() ? "Crash reporter started without a key" : "Crash reporter started");
}

// Only the handlers are put back. The alternate stack and the copied folder stay as they were.
void CrashReporter::stop() {
    if (!started_) return;
    for (std::size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    started_ = false;
}

// One pass finds both the slot whose stored key equals the key cut to maxKeyLength and the first
// free slot. So a 70-character key matches the 63-character key stored for it earlier. Empty keys
// are ignored, and when no slot is free a new name is dropped.
void CrashReporter::setValue(std::string_view key, std::string_view value) {
    if (key.empty()) return;
    NamedValue* slot = nullptr;
    NamedValue* freeSlot = nullptr;
    for (NamedValue& named : namedValues) {
        if (named.used && std::string_view(named.key) == key.substr(0, maxKeyLength)) slot = &named;
        else if (!named.used && !freeSlot) freeSlot = &named;
    }
    if (value.empty()) {
        if (slot) slot->used = 0;
        return;
    }
    if (!slot) {
        if (!freeSlot) return;
        slot = freeSlot;
        copyBounded(slot->key, sizeof slot->key, key);
    }
    // Hide the slot while it changes, so a crash mid-copy never prints half a value.
    slot->used = 0;
    // The fences stop the compiler from moving the copy across the writes to used, so a handler on
    // this thread sees either the old state or the whole new value.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    copyBounded(slot->value, sizeof slot->value, value);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot->used = 1;
}

} // namespace kit
