// Renders a phone screen of layers (a 5 x 5 board of shadowed tiles, two player cards, a banner)
// at scale 2 while its animations run, and prints the median and worst frame times.
//
// present_ms is the median time to hand a frame's damaged pixels to the window's texture.
//
// Usage: bench_render [frames] [--snapshot path.png] [--verbose (lists frames over 4 ms)]

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Context.h"
#include "kit/host/FrameTexture.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Compositor.h"
#include "kit/layers/TextLayer.h"
#include "kit/layers/Transaction.h"
#include "ui/animation/VLAnimation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace kit;
using velmora::VLAnimation;

namespace {

const double kScale = 2;
const double kTile = 68;
const double kMargin = 3;
const Color kBackground = Color::rgba(0.96, 0.95, 0.92);
const Color kEmpty = Color::rgba(0.86, 0.85, 0.82);
const Color kPlayer1 = Color::rgba(0.30, 0.62, 0.38);
const Color kPlayer2 = Color::rgba(0.93, 0.55, 0.24);

ImagePtr tileImage(const Color& color) {
    return Image::render({kTile, kTile}, kScale, [&](Context& c) {
        c.setFillColor(color);
        c.fillRoundedRect({kMargin, kMargin, kTile - 2 * kMargin, kTile - 2 * kMargin}, CornerRadii::all(6));
    });
}

ImagePtr discImage(double size, const Color& color) {
    return Image::render({size, size}, kScale, [&](Context& c) {
        c.setFillColor(color);
        c.fillEllipse({0, 0, size, size});
    });
}

void setupShadow(Layer& layer, double opacity) {
    layer.setShadowColor(Color::black());
    layer.setShadowOffset({0, 0});
    layer.setShadowOpacity(opacity);
    layer.setShadowRadius(4);
}

LayerPtr text(const std::string& string, double size, const Color& color, const Rect& frame) {
    auto t = TextLayer::make();
    t->setFrame(frame);
    t->setString(string);
    t->setFontSize(size);
    t->setForegroundColor(color);
    t->setAlignment(TextAlignment::Center);
    t->setWrapped(true);
    t->setTruncation(TextLayer::Truncation::End);
    t->setContentsScale(kScale);
    return t;
}

struct Scene {
    LayerPtr root = Layer::make();
    std::vector<LayerPtr> tiles;
    std::vector<LayerPtr> avatars;
    LayerPtr banner;
    LayerPtr counter;
    std::vector<ImagePtr> colors;
};

LayerPtr playerCard(Scene& scene, const Rect& frame, const Color& color, const std::string& title) {
    auto card = Layer::make();
    card->setFrame(frame);
    auto avatar = Layer::make();
    avatar->setFrame({(frame.size.width - 90) / 2, 0, 90, 90});
    avatar->setContents(discImage(90, color));
    auto name = text("P1", 28, kBackground, {0, 28, 90, 34});
    avatar->addSublayer(name);
    card->addSublayer(avatar);
    card->addSublayer(text(title, 14, color, {0, 96, frame.size.width, 20}));
    for (int i = 0; i < 4; ++i) {
        auto micro = Layer::make();
        micro->setFrame({frame.size.width / 2 - 38 + i * 20.0, 122, 14, 14});
        micro->setCornerRadius(2);
        micro->setBorderWidth(1);
        micro->setBorderColor(color);
        micro->setBackgroundColor(i < 2 ? color : Color::clear());
        card->addSublayer(micro);
    }
    scene.avatars.push_back(avatar);
    return card;
}

Scene buildScene() {
    Scene s;
    s.root->setFrame({0, 0, 375, 667});
    s.root->setBackgroundColor(kBackground);
    s.colors = {tileImage(kEmpty), tileImage(kPlayer1), tileImage(kPlayer2)};
    auto crown = discImage(24, Color::rgba(1, 0.85, 0.2));

    auto board = Layer::make();
    board->setFrame({(375 - 5 * kTile) / 2, 190, 5 * kTile, 5 * kTile});
    s.root->addSublayer(board);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            auto tile = Layer::make();
            tile->setFrame({x * kTile, y * kTile, kTile, kTile});
            int owner = (x == 0 && y == 4) ? 1 : (x == 4 && y == 0) ? 2 : (x + y) % 3;
            tile->setContents(s.colors[static_cast<std::size_t>(owner)]);
            setupShadow(*tile, 0.2);
            if ((x == 0 && y == 4) || (x == 4 && y == 0)) {
                auto icon = Layer::make();
                icon->setFrame({0, 0, kTile, kTile});
                icon->setContents(crown);
                icon->setContentsGravity(ContentsGravity::Center);
                tile->addSublayer(icon);
            }
            board->addSublayer(tile);
            s.tiles.push_back(tile);
        }

    s.root->addSublayer(playerCard(s, {20, 30, 150, 140}, kPlayer1, "PLAYER 1"));
    s.root->addSublayer(playerCard(s, {205, 30, 150, 140}, kPlayer2, "PLAYER 2"));

    s.banner = Layer::make();
    s.banner->setFrame({40, 560, 295, 60});
    s.banner->setBackgroundColor(Color::white());
    s.banner->setCornerRadius(4);
    setupShadow(*s.banner, 0.2);
    s.banner->addSublayer(
        text("IT IS NOT YOUR TURN, WAIT FOR THE OTHER PLAYER", 16, Color::black(), {10, 10, 275, 40}));
    s.root->addSublayer(s.banner);
    return s;
}

// Starts a round of the animations a game screen runs: a wave of tile colour changes, a bouncing
// tile, the thinking avatar, the banner's drop and an extra-plays counter's flight.
void startAnimations(Scene& s, int round) {
    for (std::size_t i = 0; i < s.tiles.size(); ++i) {
        int x = static_cast<int>(i % 5), y = static_cast<int>(i / 5);
        double delay = (std::abs(x - 2) + std::abs(y - 2)) / 20.0;
        auto from = s.tiles[i]->contents();
        auto to = s.colors[static_cast<std::size_t>((x + y + round) % 3)];
        s.tiles[i]->setContents(to);
        s.tiles[i]->addAnimation(
            VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({from, to}, {delay}, true));
    }
    s.tiles[static_cast<std::size_t>(round % 25)]->addAnimation(VLAnimation::tileBounceAnimation(0.04),
                                                                "bounce");
    s.avatars[static_cast<std::size_t>(round % 2)]->addAnimation(VLAnimation::shakeAnimationWithOffset(0),
                                                                 "thinking");
    s.banner->addAnimation(
        VLAnimation::elasticAnimationFromPositionToPosition({187.5, -100}, s.banner->position()));

    if (s.counter) s.counter->removeFromSuperlayer();
    s.counter = Layer::make();
    s.counter->setBounds({0, 0, kTile, kTile});
    s.counter->setPosition({187.5, 400});
    s.counter->setOpacity(0);
    setupShadow(*s.counter, 0);
    auto square = Layer::make();
    square->setFrame({20, 30, 8, 8});
    square->setBackgroundColor(Color::white());
    s.counter->addSublayer(square);
    s.counter->addSublayer(text("+1", 14, Color::white(), {30, 26, 24, 18}));
    s.root->addSublayer(s.counter);
    s.counter->addAnimation(VLAnimation::extraCounterBounceFromScaleToScaleWithDelay(0.6, 1.0, 0), "show");
    s.counter->addAnimation(VLAnimation::extraCounterHideWithDelayFromPointToPointPauseDuration(
                                0.4, {187.5, 400}, {95, 150}, 0.2),
                            "hide");
}

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of this thread: frame costs without the time other programs take the core away.
double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Spread {
    double median;
    double worst;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// The screen slide of a push: a whole game screen slides in over another that dims.
Spread measureScreenSlide(int frames) {
    auto window = Layer::make();
    window->setFrame({0, 0, 375, 667});
    Scene leaving = buildScene(), arriving = buildScene();
    window->addSublayer(leaving.root);
    window->addSublayer(arriving.root);
    RunLoop::main().advance(0);
    Compositor compositor(kScale);
    compositor.renderFrame(*window);
    std::vector<double> times;
    const int framesPerSlide = 24; // 0.4 s
    for (int f = 0; f < frames; ++f) {
        if (f % framesPerSlide == 0) {
            VLAnimation::
                forwardTransitioningAnimationWithSizeEndPositionDurationDelegateHorizontalDirectionToAnimationFromAnimation(
                    375, arriving.root->position().x, 0.4, {}, true,
                    [&](AnimationPtr a) { arriving.root->addAnimation(a, "show_transition"); },
                    [&](AnimationPtr a) { leaving.root->addAnimation(a); });
        }
        RunLoop::main().advance(RunLoop::kFrameInterval);
        double start = threadMilliseconds();
        compositor.renderFrame(*window, Clock::mediaTime());
        times.push_back(threadMilliseconds() - start);
    }
    return spread(times);
}

} // namespace

int main(int argc, char** argv) {
    int frames = 600;
    std::string snapshot;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            snapshot = argv[++i];
        else if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else
            frames = std::max(1, std::atoi(argv[i]));
    }

    RunLoop::main().useVirtualClock(0);
    Scene scene = buildScene();
    RunLoop::main().advance(0);
    Compositor compositor(kScale);

    double coldStart = threadMilliseconds();
    compositor.renderFrame(*scene.root);
    double cold = threadMilliseconds() - coldStart;

    std::vector<double> times;
    std::vector<double> wallTimes;
    std::vector<double> presentTimes;
    FrameTexture texture;
    double damaged = 0;
    const int framesPerRound = 60; // a new round of animations each second
    for (int f = 0; f < frames; ++f) {
        if (f % framesPerRound == 0) startAnimations(scene, f / framesPerRound);
        RunLoop::main().advance(RunLoop::kFrameInterval);
        auto start = std::chrono::steady_clock::now();
        double cpuStart = threadMilliseconds();
        const Image& rendered = compositor.renderFrame(*scene.root, Clock::mediaTime());
        times.push_back(threadMilliseconds() - cpuStart);
        wallTimes.push_back(milliseconds(std::chrono::steady_clock::now() - start));
        // The hand-over to the window: the damaged pixels copied into its texture.
        const double presentStart = threadMilliseconds();
        texture.upload(rendered, compositor.lastDamage());
        presentTimes.push_back(threadMilliseconds() - presentStart);
        damaged += compositor.statistics().damagedPixels;
        if (verbose && times.back() > 4)
            std::printf("frame %d %.2f ms shadows %d contents %d layers %d area %.0f\n", f, times.back(),
                        compositor.statistics().shadowRenders, compositor.statistics().contentDraws,
                        compositor.statistics().layersDrawn, compositor.statistics().damagedPixels);
        if (!snapshot.empty() && f == 20) {
            // The frame as kept up to date by damage, which must equal a full drawing.
            const Image& frame = compositor.renderFrame(*scene.root, Clock::mediaTime());
            frame.writePNG(snapshot);
            auto full = compositor.renderImage(*scene.root, Clock::mediaTime());
            int differing = 0;
            for (int y = 0; y < frame.pixelHeight(); ++y)
                for (int x = 0; x < frame.pixelWidth(); ++x)
                    differing += !(frame.pixel(x, y) == full->pixel(x, y));
            std::printf("snapshot written; pixels differing from a full drawing: %d\n", differing);
        }
    }

    Spread cpu = spread(times);
    Spread wall = spread(wallTimes);
    Spread present = spread(presentTimes);
    double fullFrame = 375 * kScale * 667 * kScale;
    std::printf("scene: 375x667 points at scale %.0f, %zu tiles\n", kScale, scene.tiles.size());
    std::printf("first frame (everything drawn and cached): %.2f ms\n", cold);
    std::printf("redrawn area per frame: %.0f%% of the screen on average\n",
                100 * damaged / frames / fullFrame);
    std::sort(times.begin(), times.end());
    double slowest = 0;
    std::size_t tail = std::min<std::size_t>(30, times.size());
    for (std::size_t i = times.size() - tail; i < times.size(); ++i)
        slowest += times[i] / static_cast<double>(tail);
    std::printf("mean of the %zu slowest frames: %.2f ms\n", tail, slowest);
    Spread slide = measureScreenSlide(120);
    std::printf(
        "screen slide (two game screens, one sliding in, one dimming): median_ms=%.2f worst_ms=%.2f\n",
        slide.median, slide.worst);
    std::printf("wall clock (includes waiting for the core): median_ms=%.2f worst_ms=%.2f\n", wall.median,
                wall.worst);
    std::printf("frame times below are the rendering thread's CPU time\n");
    std::printf("frame: median_ms=%.2f worst_ms=%.2f frames=%d present_ms=%.2f\n", cpu.median, cpu.worst,
                frames, present.median);
    return 0;
}
