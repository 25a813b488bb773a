/*
 * Opens the file, locks it with flock and writes the process id into it. The open descriptor is
 * the lock; it is closed by the destructor or when a move assignment replaces it.
 */
#include "kit/foundation/ProfileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace kit {

Expected<ProfileLock> ProfileLock::acquire(const std::filesystem::path& file) {
    // O_NOFOLLOW makes open fail on a symbolic link at the path, and O_CLOEXEC keeps programs
    // started later from inheriting the descriptor.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Error{"kit.lock", errno, "Cannot open " + file.string() + ": " + std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may change it.
        const int code = errno;
        ::close(fd);
        return Error{"kit.lock", code, file.string() + " is held by another process"};
    }
    // The holder's process id, for a person looking at the folder.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first drops any longer id left by an earlier holder.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only informative; the lock itself is held.
    }
    return ProfileLock(fd);
}

ProfileLock::ProfileLock(ProfileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace kit
