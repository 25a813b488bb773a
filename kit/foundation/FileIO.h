// Whole-file reads and crash-safe writes (temp file, fsync, rename).
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over `path`,
// so readers see the old contents or the new, never a mix. Creates missing parent folders. Several
// writers, threads or processes, may write into one folder at once. Temporary files of this pattern
// left by a writer that was killed are removed once they are old (ten minutes), at the first write
// into their folder in a process and now and then after it.
Expected<void> writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
Expected<void> writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Reads a whole file; fails at once on a missing file, a folder, a FIFO or device, or more than
// `maxBytes`.
Expected<Data> readFile(const std::filesystem::path& path, size_t maxBytes = 256u << 20);
Expected<std::string> readTextFile(const std::filesystem::path& path, size_t maxBytes = 256u << 20);

} // namespace kit
