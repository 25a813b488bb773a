// An exclusive lock on a profile's folders, held for as long as the object lives.
#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>

namespace kit {

class ProfileLock {
public:
    // Locks the file (made if missing) without waiting. Fails with EWOULDBLOCK while another
    // process holds it; the lock goes with the process, so a killed program leaves none behind.
    static Expected<ProfileLock> acquire(const std::filesystem::path& file);

    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock();

private:
    explicit ProfileLock(int fd)
        : fd_(fd) {}
    int fd_ = -1;
};

} // namespace kit
