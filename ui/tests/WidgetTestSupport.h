/*
 * Support for widget tests: each test runs against a headless host whose window plays the screen,
 * time moves by `advance`, and sounds go to a SoundRecorder registered as the SoundManager
 * service. SetUp builds a portrait phone host. `useDevice` drops that host and builds a fresh one,
 * so a window fetched before the switch is no longer the fixture's window. Tests read animation
 * state with `scaleOf`, save images with `snapshot`, and can loop over `everyDevice` and
 * `kEveryLanguage` to cover each layout case. TearDown unregisters the recorder.
 */
#pragma once

#include "UiTestSupport.h"
#include "core/tests/SoundRecorder.h"
#include "kit/foundation/Clock.h"
#include "kit/host/HeadlessHost.h"
#include "kit/layers/Layer.h"
#include "kit/layers/TransformComponents.h"
#include "kit/views/Window.h"
#include "ui/style/StyleSheet.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// The devices and languages a layout must hold on, for tests that go through them all.
struct NamedDevice {
    const char* name;
    kit::DeviceProfile profile;
};
// Returns a new vector on every call, phone first, so a test may change its copy freely.
inline std::vector<NamedDevice> everyDevice() {
    return {{"phone", kit::DeviceProfile::phone()},
            {"small-phone", kit::DeviceProfile::smallPhone()},
            {"tablet", kit::DeviceProfile::tablet()}};
}
// The five language codes that tests covering every language loop over.
inline constexpr const char* kEveryLanguage[] = {"en", "fr", "es", "de", "ja"};

/// A headless window on the virtual clock, a first-run theme and recorded sounds. Phone unless a
/// test asks for another device with `useDevice`.
class WidgetTest : public FreshThemeTest {
protected:
    void SetUp() override {
        FreshThemeTest::SetUp();
        // Registered before `useDevice`, so the recorder is in place before the first window
        // exists.
        Services::replace<SoundManager>(sounds);
        useDevice(kit::DeviceProfile::phone());
    }
    void TearDown() override {
        // The window is released before the host that made it, and both go before the sound
        // service is cleared and the base teardown runs.
        window.reset();
        host.reset();
        Services::replace<SoundManager>(nullptr);
        FreshThemeTest::TearDown();
    }

    void useDevice(const kit::DeviceProfile& profile, kit::Orientation orientation = kit::Orientation::Portrait) {
        // The previous window and host are dropped before the new host is made, so at most one
        // host exists at a time.
        window.reset();
        host.reset();
        kit::HostOptions options;
        options.profile = profile;
        options.orientation = orientation;
        host = std::make_unique<kit::HeadlessHost>(options);
        window = host->window();
        // The background is copied once from the current style sheet, so a theme changed later
        // does not recolour this window; with no sheet colour the host's own stays.
        if (auto background = StyleSheet::sharedInstance()->backgroundColor())
            window->setBackgroundColor(*background);
    }

    void advance(double seconds) { host->advance(seconds); }
    // Reads the presentation transform, which shows an animation in flight after `advance`, and
    // reports only its x scale.
    static double scaleOf(const kit::Layer& layer) {
        return kit::TransformComponents::decompose(layer.presentation().transform).scaleX;
    }
    // Creates the folder when missing; the image is saved as "ui-widgets-<name>.png".
    void snapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("ui-widgets-" + name + ".png"));
    }

    // A new recorder per fixture object, created before SetUp registers it.
    std::shared_ptr<SoundRecorder> sounds = std::make_shared<SoundRecorder>();
    std::unique_ptr<kit::HeadlessHost> host;
    std::shared_ptr<kit::Window> window;
};

} // namespace velmora::test
