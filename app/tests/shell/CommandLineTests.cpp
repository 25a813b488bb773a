/*
 * Checks CommandLine::parse and its help and version texts: which request a list of arguments
 * yields, how host options and the verbose flag are read, and which options and environment
 * variables the help text must name.
 */
#include "app/shell/CommandLine.h"
#include "kit/foundation/Bundle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Request = CommandLine::Request;

// Help outranks version and both outrank play whatever else is present, even an invalid --scale; a
// lone --fullscreen fails to parse, yet with --version it parses as Version.
TEST(CommandLine, HelpAndVersionWinOverEveryOtherArgumentOthersGoToTheHost) {
    struct Case {
        std::vector<std::string> args;
        Request request;
    };
    const Case cases[] = {
        {{}, Request::Play},
        {{"--device", "tablet", "--scale=1"}, Request::Play},
        {{"--verbose", "--device", "tablet"}, Request::Play},
        {{"--help"}, Request::Help},
        {{"--scale", "9", "-h"}, Request::Help}, // a bad option does not hide the help
        {{"--version", "--help"}, Request::Help},
        {{"--fullscreen", "--version"}, Request::Version},
    };
    for (const auto& c : cases) {
        auto line = CommandLine::parse(c.args);
        ASSERT_TRUE(line) << line.error().message;
        // Failures are labelled by the argument count.
        EXPECT_EQ(line.value().request(), c.request) << c.args.size();
    }
    // --device takes the next argument as its value, --scale takes its value after "="; verbose
    // stays off unless --verbose is given.
    auto tablet = CommandLine::parse({"--device", "tablet", "--scale=1"});
    EXPECT_EQ(tablet.value().hostOptions().profile.name, "tablet");
    EXPECT_EQ(tablet.value().hostOptions().scale, 1);
    EXPECT_FALSE(CommandLine::parse({"--fullscreen"}));
    EXPECT_FALSE(tablet.value().verbose()) << "quiet by default";
    EXPECT_TRUE(CommandLine::parse({"--device", "tablet", "--verbose"}).value().verbose());
}

TEST(CommandLine, TheHelpNamesEveryOptionAndTheVersionStartsWithTheProgramsName) {
    const std::string help = CommandLine::help("velmora");
    // rfind with position 0 returns 0 only for a prefix: the help must begin with "Usage: velmora
    // ".
    EXPECT_EQ(help.rfind("Usage: velmora ", 0), 0u);
    for (const char* option : {"--device", "phone", "small-phone", "tablet", "--landscape", "--scale",
                               "--verbose", "-h, --help", "--version", "VELMORA_HOME", "VELMORA_RESOURCES"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The version text must begin with the program name, the bundle's short version and a newline.
    EXPECT_EQ(CommandLine::version().rfind("velmora " + kit::Bundle::shortVersion() + "\n", 0), 0u);
}

} // namespace
} // namespace velmora
