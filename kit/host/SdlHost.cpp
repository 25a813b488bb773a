#include "kit/host/SdlHost.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/host/Application.h"
#include "kit/host/DesktopScale.h"
#include "kit/host/FrameUpload.h"
#include "kit/host/WindowFit.h"
#include "kit/layers/AnimationScheduler.h"
#include "kit/layers/Compositor.h"
#include "kit/layers/Layer.h"
#include "kit/views/Screen.h"
#include "kit/views/KeyPress.h"
#include "kit/views/KeyboardInput.h"
#include "kit/views/SecondaryClick.h"
#include "kit/views/TextInputView.h"
#include "kit/views/Window.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace kit {

namespace {

constexpr int kMouseTouchId = 0;
// While something moves the loop wakes once a frame; while all is still it sleeps until input,
// posted work or the next timer.
constexpr int kFrameWaitMs = 16;

// The event that wakes the loop for work posted from another thread; at most one waits in the queue.
std::atomic<Uint32> wakeEventType{0};
std::atomic<bool> wakePending{false};
// Without that event, work from other threads is picked up at this pace.
constexpr int kUnwokenWaitMs = 10;

void wakeLoop() {
    if (wakeEventType == 0 || wakePending.exchange(true)) return;
    SDL_Event wake{};
    wake.type = wakeEventType.load();
    if (SDL_PushEvent(&wake) != 1) wakePending = false;
}

// Milliseconds until the loop has something to do; -1 for no limit.
int idleWaitMs() {
    const double seconds = RunLoop::sharedInstance().secondsUntilNextWork();
    if (wakeEventType == 0) return static_cast<int>(std::min(std::ceil(seconds * 1000), double(kUnwokenWaitMs)));
    if (std::isinf(seconds)) return -1;
    // Rounded up: waking a little early would only find the timer not yet due.
    return static_cast<int>(std::min(std::ceil(seconds * 1000), 24.0 * 3600 * 1000));
}

bool startVideo() {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); // the idle timer decides
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        logError(std::string("Could not start SDL video: ") + SDL_GetError());
        return false;
    }
    // A picture file dropped on the window becomes the player's photo.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    return true;
}

std::optional<double> primaryDisplayDpi() {
    float diagonal = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) != 0) return std::nullopt;
    return diagonal;
}

// Cairo keeps premultiplied native-endian ARGB; the window manager wants straight alpha.
void setWindowIcon(SDL_Window* window, const std::filesystem::path& path) {
    if (path.empty()) return;
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        logWarning("Could not read the window icon " + path.string());
        cairo_surface_destroy(png);
        return;
    }
    const int width = cairo_image_surface_get_width(png);
    const int height = cairo_image_surface_get_height(png);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
        cairo_surface_flush(png);
        const unsigned char* source = cairo_image_surface_get_data(png);
        const int sourceStride = cairo_image_surface_get_stride(png);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(source + y * sourceStride);
            auto* out =
                reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(icon->pixels) + y * icon->pitch);
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = in[x];
                const uint32_t alpha = pixel >> 24;
                if (alpha == 0 || alpha == 255) {
                    out[x] = alpha ? pixel : 0;
                    continue;
                }
                auto straight = [&](int shift) {
                    return (((pixel >> shift) & 0xff) * 255 + alpha / 2) / alpha;
                };
                out[x] = (alpha << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
            }
        }
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    cairo_surface_destroy(png);
}

} // namespace

struct SdlHost::Impl {
    SdlHost& host;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    // The scale the window opened at: its minimum size follows it.
    double openingScale;
    // The screen in points the window was last sized for: when it turns, the window turns.
    Size shownPoints;
    // The frame fills the window's pixels; it is drawn again at the scale of each new window size.
    WindowFit fit;
    std::unique_ptr<Compositor> compositor;
    KeyboardInput keyboard;
    bool quit = false;
    bool mouseDown = false;
    Uint8 mouseButton = SDL_BUTTON_LEFT;
    bool windowExposed = true;
    bool takingText = false;

    Impl(SdlHost& h, double scale)
        : host(h)
        , openingScale(scale)
        , fit({1, 1}, {1, 1})
        , compositor(std::make_unique<Compositor>(scale)) {}

    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void setMinimumSize(Size points) {
        const PixelSize minimum = WindowFit::minimumWindow(points, openingScale);
        SDL_SetWindowMinimumSize(window, minimum.width, minimum.height);
    }

    bool open(const std::string& title, const std::filesystem::path& icon, Size points, double scale) {
        const int w = WindowFit::coveredPixels(points.width, scale);
        const int h = WindowFit::coveredPixels(points.height, scale);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window) {
            logError(std::string("Could not open the window: ") + SDL_GetError());
            return false;
        }
        shownPoints = points;
        setMinimumSize(points);
        setWindowIcon(window, icon);
        SDL_StopTextInput(); // on until a view takes text
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            logError(std::string("Could not draw into the window: ") + SDL_GetError());
            return false;
        }
        // Shown only now: making the renderer may have replaced the window the desktop first saw.
        SDL_ShowWindow(window);
        return true;
    }

    // Mouse events come in window coordinates, which a HiDPI desktop may count in units of several pixels.
    Point toPoints(int x, int y) const {
        int windowWidth = 1, windowHeight = 1;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        const PixelSize pixels = outputPixels();
        return fit.toPoints(x * double(pixels.width) / std::max(1, windowWidth),
                            y * double(pixels.height) / std::max(1, windowHeight));
    }

    PixelSize outputPixels() const {
        PixelSize pixels;
        if (SDL_GetRendererOutputSize(renderer, &pixels.width, &pixels.height) != 0) return {};
        return pixels;
    }

    void handle(const SDL_Event& event) {
        auto keyWindow = Window::keyWindow();
        const double now = Clock::mediaTime();
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_KEYDOWN:
            pressKey(event.key);
            break;
        case SDL_TEXTINPUT:
            if (auto focus = keyWindow ? keyWindow->textFocus() : nullptr) focus->insertText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The right button stands for a long press; one button at a time is the finger.
            if (!isTouchButton(event.button.button) || mouseDown || !keyWindow) break;
            mouseDown = true;
            mouseButton = event.button.button;
            SDL_CaptureMouse(SDL_TRUE);
            if (mouseButton == SDL_BUTTON_RIGHT)
                SecondaryClick::begin(*keyWindow, kMouseTouchId, toPoints(event.button.x, event.button.y), now);
            else
                keyWindow->touchDispatcher().touchBegan(kMouseTouchId, toPoints(event.button.x, event.button.y),
                                                        now);
            break;
        case SDL_MOUSEMOTION:
            if (!mouseDown || !keyWindow) break;
            keyWindow->touchDispatcher().touchMoved(kMouseTouchId, toPoints(event.motion.x, event.motion.y),
                                                    now);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != mouseButton || !mouseDown) break;
            mouseDown = false;
            SDL_CaptureMouse(SDL_FALSE);
            if (keyWindow)
                keyWindow->touchDispatcher().touchEnded(kMouseTouchId,
                                                        toPoints(event.button.x, event.button.y), now);
            break;
        case SDL_MOUSEWHEEL:
            if (keyWindow) scrollWheel(event.wheel);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                const std::string path = event.drop.file;
                SDL_free(event.drop.file);
                Application::sharedInstance().dropFile(path);
            }
            break;
        // The texture may have lost the frame: the next one goes up whole.
        case SDL_RENDER_TARGETS_RESET:
            windowExposed = true;
            break;
        default:
            break;
        }
    }

    static bool isTouchButton(Uint8 button) { return button == SDL_BUTTON_LEFT || button == SDL_BUTTON_RIGHT; }

    static std::optional<Key> keyOf(SDL_Keycode code) {
        switch (code) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return std::nullopt;
        }
    }

    void pressKey(const SDL_KeyboardEvent& key) {
        const Uint16 mod = key.keysym.mod;
        // Ctrl+Q ends the program, as closing the window does.
        if (key.keysym.sym == SDLK_q && (mod & KMOD_CTRL)) {
            quit = true;
            return;
        }
        const auto pressed = keyOf(key.keysym.sym);
        auto keyWindow = Window::keyWindow();
        if (!pressed || !keyWindow || (mod & KMOD_CTRL)) return;
        keyboard.pressKey(*keyWindow, {*pressed, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, key.repeat != 0});
    }

    // The desktop's input method runs only while a view takes typed text.
    void followTextFocus() {
        auto keyWindow = Window::keyWindow();
        const bool wanted = keyWindow && keyWindow->textFocus();
        if (wanted == takingText) return;
        takingText = wanted;
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

    // One notch of the wheel moves a list this many points; touchpads send fractions of notches.
    static constexpr double kWheelStep = 40;

    void scrollWheel(const SDL_MouseWheelEvent& wheel) {
        const double flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        int windowX = 0, windowY = 0;
        SDL_GetMouseState(&windowX, &windowY);
        // The wheel turned away from the player shows what lies above: the offset goes down.
        const Point delta{wheel.preciseX * flip * kWheelStep, -wheel.preciseY * flip * kWheelStep};
        if (auto keyWindow = Window::keyWindow()) keyWindow->scrollWheel(toPoints(windowX, windowY), delta);
    }

    void handleWindowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::sharedInstance().gainFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (mouseDown) {
                mouseDown = false;
                SDL_CaptureMouse(SDL_FALSE);
                if (auto w = Window::keyWindow()) w->touchDispatcher().cancelAllTouches(Clock::mediaTime());
            }
            Application::sharedInstance().loseFocus();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            windowExposed = true;
            break;
        default:
            break;
        }
    }

    // Draws the key window when something changed since the last frame (or the desktop asked).
    void drawFrame() {
        auto keyWindow = Window::keyWindow();
        if (!keyWindow) return;
        keyWindow->updateIfNeeded();
        keyboard.placeRing(*keyWindow);
        if (!fitWindow()) return;
        const Image& frame = compositor->renderFrame(*keyWindow->layer(), Clock::mediaTime());
        if (compositor->lastDamage().empty() && !windowExposed) return;
        const bool newTexture =
            !texture || frame.pixelWidth() != textureWidth || frame.pixelHeight() != textureHeight;
        if (!ensureTexture(frame.pixelWidth(), frame.pixelHeight())) return;
        cairo_surface_flush(frame.surface());
        // The texture keeps the last frame: only what the compositor redrew goes up again.
        const unsigned char* pixels = cairo_image_surface_get_data(frame.surface());
        const int stride = cairo_image_surface_get_stride(frame.surface());
        for (const PixelRect& r : FrameUpload::rects(compositor->lastDamage(), frame.pixelWidth(),
                                                     frame.pixelHeight(), newTexture || windowExposed)) {
            const SDL_Rect area{r.x, r.y, r.width, r.height};
            SDL_UpdateTexture(texture, &area, pixels + static_cast<std::ptrdiff_t>(r.y) * stride + r.x * 4,
                              stride);
        }
        setMarginColor(pixels);
        SDL_RenderClear(renderer);
        // One frame pixel to one window pixel: nothing is stretched.
        const PixelRect& place = fit.picture();
        const int width = std::min(place.width, textureWidth), height = std::min(place.height, textureHeight);
        const SDL_Rect covered{0, 0, width, height};
        const SDL_Rect shown{place.x, place.y, width, height};
        SDL_RenderCopy(renderer, texture, &covered, &shown);
        SDL_RenderPresent(renderer);
        windowExposed = false;
        ++host.framesPresented_;
        host.framePixels_ = {frame.pixelWidth(), frame.pixelHeight()};
    }

    // Fits the screen to the window's pixels, with a compositor at the scale that fills them.
    // False while the window has no pixels (minimised): there is nothing to draw into.
    bool fitWindow() {
        const Size points = Screen::sharedInstance().bounds().size;
        if (points != shownPoints) turnWindow(points);
        const PixelSize pixels = outputPixels();
        if (pixels.width <= 0 || pixels.height <= 0) return false;
        fit = WindowFit(points, pixels);
        if (fit.scale() != compositor->scale()) compositor = std::make_unique<Compositor>(fit.scale());
        return true;
    }

    // The screen turned: the window turns with it, at the scale it is drawn at.
    void turnWindow(Size points) {
        shownPoints = points;
        setMinimumSize(points);
        int windowWidth = 1, windowHeight = 1;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        const PixelSize pixels = outputPixels();
        const double pixelsPerUnit = pixels.width > 0 ? double(pixels.width) / std::max(1, windowWidth) : 1;
        SDL_SetWindowSize(window, WindowFit::coveredPixels(points.width, fit.scale() / pixelsPerUnit),
                          WindowFit::coveredPixels(points.height, fit.scale() / pixelsPerUnit));
    }

    // The margins of a window resized out of the picture's shape take the colour of its corner: the
    // screen's background.
    void setMarginColor(const unsigned char* pixels) {
        const uint32_t corner = *reinterpret_cast<const uint32_t*>(pixels);
        SDL_SetRenderDrawColor(renderer, (corner >> 16) & 0xff, (corner >> 8) & 0xff, corner & 0xff, 0xff);
    }

    bool ensureTexture(int width, int height) {
        if (texture && width == textureWidth && height == textureHeight) return true;
        if (texture) SDL_DestroyTexture(texture);
        // Cairo's ARGB32 is SDL's ARGB8888 on this platform's byte order.
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        textureWidth = width;
        textureHeight = height;
        return texture != nullptr;
    }

    void take(const SDL_Event& event) {
        if (event.type == wakeEventType)
            wakePending = false;
        else
            handle(event);
    }

    void loop() {
        const Uint32 registered = SDL_RegisterEvents(1);
        wakeEventType = registered == static_cast<Uint32>(-1) ? 0 : registered;
        RunLoop::sharedInstance().setWakeHandler(wakeLoop);
        int waitMs = 0; // the first frame at once
        while (!quit) {
            SDL_Event event;
            if (waitMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, waitMs)) {
                take(event);
                while (!quit && SDL_PollEvent(&event))
                    take(event);
            }
            if (quit) break;
            const bool observersBusy = RunLoop::sharedInstance().runOnce(0);
            followTextFocus();
            drawFrame();
            const bool busy =
                observersBusy || mouseDown || AnimationScheduler::sharedInstance().anyAnimatingAt(Clock::mediaTime());
            const int untilWork = idleWaitMs();
            waitMs = busy && (untilWork < 0 || untilWork > kFrameWaitMs) ? kFrameWaitMs : untilWork;
        }
        RunLoop::sharedInstance().setWakeHandler(nullptr);
        wakeEventType = 0;
    }
};

SdlHost::SdlHost(HostOptions options, std::string title, std::filesystem::path icon)
    : options_(std::move(options))
    , title_(std::move(title))
    , icon_(std::move(icon)) {}

SdlHost::~SdlHost() = default;

int SdlHost::run(std::shared_ptr<ApplicationDelegate> delegate) {
    if (RunLoop::sharedInstance().usesVirtualClock()) RunLoop::sharedInstance().useRealClock();
    if (!startVideo()) return 1;
    if (!options_.scale)
        options_.profile.scale =
            DesktopScale::resolve([](const char* name) { return std::getenv(name); }, primaryDisplayDpi());
    Screen::sharedInstance().setProfile(options_.profile);
    Screen::sharedInstance().setOrientation(options_.orientation);
    Impl impl(*this, options_.profile.scale); // quits SDL when it ends
    if (!impl.open(title_, icon_, Screen::sharedInstance().bounds().size, options_.profile.scale)) return 1;

    Application& app = Application::sharedInstance();
    app.setIdleTimerHandler([](bool disabled) {
        if (disabled)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    });
    if (!app.launch(std::move(delegate))) {
        app.reset();
        return 1;
    }
    impl.loop();
    if (auto w = Window::keyWindow()) w->touchDispatcher().cancelAllTouches(Clock::mediaTime());
    app.reset();
    return 0;
}

bool SdlHost::showsWindows() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

bool SdlHost::hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

void SdlHost::requestQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace kit
