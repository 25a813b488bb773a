#pragma once

#include "kit/foundation/Expected.h"
#include "kit/host/HostOptions.h"

#include <string>
#include <vector>

namespace velmora {

/// What the program's arguments ask for: the game in a window shown as the host options say, or
/// only the help or the version on the standard output. The help is also the man page's source.
class CommandLine {
public:
    enum class Request { Play, Help, Version };

    /// `--help`/`-h` and `--version` win over everything else on the line, so a user can always
    /// read the help; any other argument goes to the host options (unknown ones are errors).
    static kit::Expected<CommandLine> parse(const std::vector<std::string>& arguments);

    Request request() const { return request_; }
    const kit::HostOptions& hostOptions() const { return hostOptions_; }
    /// `--verbose`: the log's information lines too, not only warnings and errors.
    bool verbose() const { return verbose_; }

    /// Every option and environment variable, in the layout man page generators read.
    static std::string help(const std::string& program);
    /// "velmora VERSION" and the build number.
    static std::string version();

private:
    Request request_ = Request::Play;
    kit::HostOptions hostOptions_;
    bool verbose_ = false;
};

} // namespace velmora
