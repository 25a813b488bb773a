// Renders the real game screen through the headless window host, frame by frame on the virtual
// clock: the game screen fading in, a local game played by taps (tile waves, cards, banner), and a
// screen sliding in over the game screen (which dims) and back out. Each frame is drawn where it
// changed and handed to the window's texture as the window program does.
//
// The last line covers the slide frames: their median and worst drawing times and the median time
// to hand a frame to the window (present_ms). Times are the rendering thread's CPU time.
//
// Usage: bench_render [--device phone|tablet] [--rounds N] [--snapshot path.png] [--verbose]

#include "ai/player/AIPlayer.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/screens/GameViewController.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"
#include "kit/host/HeadlessHost.h"
#include "kit/views/Window.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/screens/VLViewController.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace velmora;

namespace {

// Frames of one kind of work and what they cost.
struct FrameTimes {
    std::vector<double> draw;
    std::vector<double> present;
};

struct Spread {
    double median = 0;
    double worst = 0;
};

Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// CPU time of this thread: frame costs without the time other programs take the core away.
double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Pages this thread touched for the first time: fresh memory costs a fault per page.
long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Plays no sound: decoding and mixing are not the compositor's cost.
class SilentSounds : public SoundManager {
public:
    std::shared_ptr<kit::AudioPlayer> playerWithSoundNamed(const std::string&) override { return nullptr; }
};

// Squares of a local game from the start board, each a legal tap, before anyone wins.
struct Square {
    int x, y;
};
constexpr Square kPlays[] = {{1, 4}, {2, 4}, {3, 0}, {3, 1}, {3, 4}, {3, 3},
                             {3, 2}, {2, 2}, {3, 2}, {4, 4}, {2, 1}, {2, 0}};

class RenderBench {
public:
    RenderBench(const kit::DeviceProfile& profile, bool verbose)
        : host_(optionsFor(profile))
        , verbose_(verbose) {
        window_ = host_.window();
        if (auto background = StyleSheet::sharedInstance()->backgroundColor())
            window_->setBackgroundColor(*background);
        home_ = std::make_shared<VLViewController>();
        stack_ = VLNavigationViewController::initWithRootViewController(home_);
        window_->setRootViewController(stack_);
        host_.advance(0.1);
        firstFrame_ = timed([&] { host_.drawFrame(); });
        firstPresent_ = timed([&] { host_.present(); });
    }

    void runRound() {
        auto screen = GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(GameModeLocal,
                                                                                            false, 0, 0.4);
        stack_->pushViewController(screen, true);
        runFrames(1.5, entrance_);
        for (const Square& s : kPlays) {
            tapSquare(*screen, s.x, s.y);
            runFrames(1.0, play_);
        }
        stack_->pushViewController(std::make_shared<VLViewController>(), true);
        runFrames(0.8, slide_);
        stack_->popViewControllerAnimated(true);
        runFrames(0.6, slide_);
        stack_->popViewControllerAnimated(true);
        runFrames(0.6, entrance_);
    }

    void snapshot(const std::filesystem::path& path) {
        // The frame as kept up to date by damage, which must equal a full drawing.
        const kit::Image& frame = host_.drawFrame();
        frame.writePNG(path);
        auto full = host_.render();
        int differing = 0;
        for (int y = 0; y < frame.pixelHeight(); ++y)
            for (int x = 0; x < frame.pixelWidth(); ++x)
                differing += !(frame.pixel(x, y) == full->pixel(x, y));
        std::printf("snapshot written; pixels differing from a full drawing: %d\n", differing);
    }

    void report(const kit::DeviceProfile& profile) const {
        std::printf("scene: the game screen on the %s, %.0fx%.0f points at scale %.0f\n",
                    profile.name.c_str(), profile.portraitSize.width, profile.portraitSize.height,
                    profile.scale);
        std::printf("first frame (everything drawn and cached): %.2f ms, handed to the window: %.2f ms\n",
                    firstFrame_, firstPresent_);
        line("game screen fading in and out", entrance_);
        line("local game played by taps", play_);
        line("screen slide over the dimmed game screen", slide_);
        std::printf("frame times are the rendering thread's CPU time\n");
        Spread slide = spread(slide_.draw);
        std::printf("frame: median_ms=%.2f worst_ms=%.2f frames=%zu present_ms=%.2f\n", slide.median,
                    slide.worst, slide_.draw.size(), spread(slide_.present).median);
    }

private:
    static kit::HostOptions optionsFor(const kit::DeviceProfile& profile) {
        kit::HostOptions options;
        options.profile = profile;
        return options;
    }

    template <typename F> static double timed(F&& work) {
        const double start = threadMilliseconds();
        work();
        return threadMilliseconds() - start;
    }

    static void line(const char* name, const FrameTimes& times) {
        Spread draw = spread(times.draw);
        Spread present = spread(times.present);
        std::printf(
            "%s: median_ms=%.2f worst_ms=%.2f frames=%zu present_median_ms=%.2f present_worst_ms=%.2f\n",
            name, draw.median, draw.worst, times.draw.size(), present.median, present.worst);
    }

    // Frames at the display's rate for the duration; frames with nothing to redraw are not counted.
    void runFrames(double seconds, FrameTimes& into) {
        const int frames = static_cast<int>(seconds / kit::RunLoop::kFrameInterval + 0.5);
        for (int f = 0; f < frames; ++f) {
            host_.advance(kit::RunLoop::kFrameInterval);
            const long faults = pageFaults();
            const double draw = timed([&] { host_.drawFrame(); });
            if (host_.compositor().lastDamage().empty()) continue;
            const double present = timed([&] { host_.present(); });
            into.draw.push_back(draw);
            into.present.push_back(present);
            if (verbose_ && draw > 4) {
                const auto& s = host_.compositor().statistics();
                std::printf(
                    "frame %.3f s %.2f ms shadows %d contents %d pictures %d updated %d layers %d area %.0f "
                    "page faults %ld\n",
                    kit::Clock::mediaTime(), draw, s.shadowRenders, s.contentDraws, s.transitionPictures,
                    s.transitionUpdates, s.layersDrawn, s.damagedPixels, pageFaults() - faults);
            }
        }
    }

    void tapSquare(const GameViewController& screen, int x, int y) {
        auto view = screen.gameboardView()->tileViewAtPosition(makeTilePosition(x, y));
        const kit::Rect b = view->bounds();
        // Above the centre, clear of the square's marks.
        host_.tap(view->convertPointTo({b.size.width / 2, b.size.height / 2 - TileView::defaultSize() / 3},
                                       nullptr));
    }

    kit::HeadlessHost host_;
    bool verbose_;
    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<VLViewController> home_;
    std::shared_ptr<VLNavigationViewController> stack_;
    double firstFrame_ = 0;
    double firstPresent_ = 0;
    FrameTimes entrance_, play_, slide_;
};

// A home of its own, so the bench leaves the player's games and settings alone.
std::filesystem::path makeHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    setenv("VELMORA_HOME", pattern.c_str(), 1);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    kit::DeviceProfile profile = kit::DeviceProfile::phone();
    int rounds = 1;
    std::string snapshot;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
            auto named = kit::DeviceProfile::named(argv[++i]);
            if (!named) {
                std::fprintf(stderr, "unknown device %s (phone, small-phone, tablet)\n", argv[i]);
                return 2;
            }
            profile = *named;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
            snapshot = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_render [--device phone|tablet] [--rounds N] [--snapshot path.png] "
                         "[--verbose]\n");
            return 2;
        }
    }

    setenv("VELMORA_RESOURCES", VELMORA_BENCH_BUNDLE_DIR, 0);
    const std::filesystem::path home = makeHome();
    Services::replace<SoundManager>(std::make_shared<SilentSounds>());
    AIPlayer::install();
    kit::Random::sharedInstance().seed(7);
    {
        RenderBench bench(profile, verbose);
        for (int r = 0; r < rounds; ++r)
            bench.runRound();
        if (!snapshot.empty()) bench.snapshot(snapshot);
        bench.report(profile);
    }
    Services::reset();
    std::error_code ignored;
    if (!home.empty()) std::filesystem::remove_all(home, ignored);
    return 0;
}
