/*
 * Reads whole files and replaces files atomically over POSIX descriptors, reporting failures as
 * kit.file Errors that carry an errno and its strerror text. A write creates a temporary with
 * mkstemp in the target's folder, writes it fully, fsyncs, closes, renames it over the target and
 * fsyncs the folder. It then may sweep stale temporaries, gated by a per-folder timestamp map. A
 * read opens without blocking, refuses non-regular and oversized files, and checks the size limit
 * again as data arrives. FileDescriptor closes a descriptor on each early return.
 */
#include "kit/foundation/FileIO.h"

#include <cerrno>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <chrono>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileDomain = "kit.file";

// The default errno is read at the call, so the call must come before anything else can change
// errno.
Error systemError(const std::string& what, const fs::path& path, int code = errno) {
    return Error{kFileDomain, code, what + " " + path.string() + ": " + std::strerror(code)};
}

// Closes the descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Used to take ownership back, so that close() can be called and its result checked.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Loops over partial writes and retries on EINTR; on false, errno still describes the failure.
bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// ".NAME.tmp-XXXXXX", as mkstemp fills it in below.
bool isTemporaryName(const std::string& name) {
    // ".tmp-" plus the six characters mkstemp fills gives 11: ".a.tmp-Ab12Cd" has size 13 with the
    // marker at 2, and 13 - 2 = 11. A name without a leading dot is never matched.
    const size_t marker = name.rfind(".tmp-");
    return name.size() > 1 && name.front() == '.' && marker != std::string::npos && marker > 0 &&
           name.size() - marker == 5 + 6;
}

// A write takes seconds: a temporary this old was left by a writer that died. A younger one may be
// another writer's, of this process or another, and is never touched.
constexpr auto kStaleTemporaryAge = std::chrono::minutes(10);
// A folder is swept at its first write in this process, then at most this often: a write does not
// cost a look at every file of its folder.
constexpr auto kSweepInterval = std::chrono::minutes(10);

// The first sighting of a folder records the current time and answers true. Folders are keyed by
// their path text, so "d" and "./d" are tracked apart.
bool isSweepDue(const fs::path& folder) {
    static auto* mutex = new std::mutex;
    static auto* lastSweeps = new std::map<std::string, std::chrono::steady_clock::time_point>;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(*mutex);
    auto [last, first] = lastSweeps->try_emplace(folder.string(), now);
    if (first) return true;
    if (now - last->second < kSweepInterval) return false;
    last->second = now;
    return true;
}

void removeStaleTemporaries(const fs::path& folder) {
    // The cutoff uses the file clock so that it compares directly with last_write_time.
    const auto cutoff = fs::file_time_type::clock::now() - kStaleTemporaryAge;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!isTemporaryName(entry.path().filename().string()) || !entry.is_regular_file(error)) continue;
        const auto written = entry.last_write_time(error);
        // A file whose time cannot be read is left alone, and unlink failures are ignored.
        if (!error && written < cutoff) ::unlink(entry.path().c_str());
    }
}

// Syncing the folder makes the rename itself durable; errors here are ignored.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

Expected<void> writeFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
    // A path such as "dir/" has no file name and is refused with EINVAL.
    if (path.empty() || !path.has_filename()) return Error{kFileDomain, EINVAL, "No file name in '" + path.string() + "'"};
    // A bare file name is written into the current directory.
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Error{kFileDomain, error.value(), "Cannot create " + folder.string() + ": " + error.message()};

    // The temporary sits in the target's folder, so the rename stays within one filesystem.
    // "/d/save.json" becomes "/d/.save.json.tmp-XXXXXX".
    std::string tempName = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp rewrites the X's in place, hence the mutable buffer; it opens the file exclusively,
    // so concurrent writers get different names.
    FileDescriptor fd(::mkstemp(tempName.data()));
    if (fd.get() < 0) return systemError("Cannot create a temporary file in", folder);
    ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);

    // errno is saved before unlink, which could change it.
    auto fail = [&](const std::string& what) {
        int code = errno;
        ::unlink(tempName.c_str());
        return systemError(what, path, code);
    };
    if (!writeAll(fd.get(), bytes.data(), bytes.size())) return fail("Cannot write");
    if (::fsync(fd.get()) != 0) return fail("Cannot flush");
    // Releasing first stops the destructor from closing the descriptor a second time, even when
    // this close fails.
    if (::close(fd.release()) != 0) return fail("Cannot close");
    // Readers see either the old file or the new one, never a mix.
    if (::rename(tempName.c_str(), path.c_str()) != 0) return fail("Cannot replace");
    syncFolder(folder);
    // The sweep runs only after a successful write.
    if (isSweepDue(folder)) removeStaleTemporaries(folder);
    return {};
}

Expected<void> writeFileAtomically(const fs::path& path, std::string_view text) {
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Expected<Data> readFile(const fs::path& path, size_t maxBytes) {
    // Non-blocking, so that opening a FIFO or a device returns at once and is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return systemError("Cannot open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return systemError("Cannot read", path);
    // EISDIR is reported for any non-regular file, including FIFOs and devices.
    if (!S_ISREG(info.st_mode)) return Error{kFileDomain, EISDIR, "Not a file: " + path.string()};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // This is a first check against the size fstat reports; the loop checks again because the file
    // can change while it is read.
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return Error{kFileDomain, EFBIG, "File too large: " + path.string()};

    Data bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    // A 64 KiB buffer on the stack for each read call.
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return systemError("Cannot read", path);
        }
        if (got == 0) break;
        // The file may grow while being read.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes)
            return Error{kFileDomain, EFBIG, "File too large: " + path.string()};
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

Expected<std::string> readTextFile(const fs::path& path, size_t maxBytes) {
    auto bytes = readFile(path, maxBytes);
    if (!bytes) return bytes.error();
    // The bytes are copied unchanged, without any check of the text encoding.
    return std::string(bytes->begin(), bytes->end());
}

} // namespace kit
