#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kit {

/// The desktop's own file chooser, reached through the desktop portal on the session bus: the player
/// picks a picture file there. Main thread only.
class FileChooser {
public:
    /// Error codes of the domain `kErrorDomain`.
    static constexpr const char* kErrorDomain = "FileChooser";
    enum ErrorCode { NoPortal = 1, Failed = 2 };

    /// A chosen file's path; none when the player cancelled; an error when the desktop has no file
    /// chooser (code NoPortal) or it failed.
    using Completion = std::function<void(std::optional<std::filesystem::path>, std::optional<Error>)>;

    /// Whether a session bus is there to ask (the portal itself may still be missing).
    static bool hasSessionBus();
    /// Opens the chooser for PNG and JPEG pictures with the given title. The completion is called once,
    /// on the main thread, after the player closed the chooser.
    static void choosePicture(const std::string& title, Completion completion);
};

} // namespace kit
