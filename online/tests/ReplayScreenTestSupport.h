// The replay screen in a headless window over a local store whose uploads the test can hold or fail.
#pragma once

#include "core/store/GameStore.h"
#include "kit/host/Application.h"
#include "kit/host/LinkOpener.h"
#include "kit/host/Pasteboard.h"
#include "online/replay/ReplayViewController.h"
#include "online/tests/ReplayTestSupport.h"
#include "ui/tests/ScreenTestSupport.h"

#include <cstdlib>
#include <set>

namespace velmora::test {

/// Forwards to a real store; uploads can be held until released, or refused with an error.
class GatedObjectStore : public kit::ObjectStore {
public:
    // Every call reaches inner, except uploads that are refused.
    explicit GatedObjectStore(std::shared_ptr<kit::ObjectStore> inner)
        : inner_(std::move(inner)) {}

    // Every upload call is counted, even one that is held or refused.
    std::shared_ptr<kit::UploadTask> upload(std::shared_ptr<kit::UploadRequest> request) override {
        ++uploads;
        auto task = kit::UploadTask::make();
        // A refused upload completes at once with the set error and never reaches the inner store.
        if (failUploads) {
            task->complete(*failUploads);
            return task;
        }
        // The closure holds the inner store, the request and the task, so a held upload keeps all
        // three alive until it is released. The inner result is passed on to the returned task on
        // the main loop.
        auto forward = [inner = inner_, request, task] {
            inner->upload(request)->continueOnMain([task](const auto& result) { task->complete(result); });
        };
        if (holdUploads)
            held_.push_back(forward);
        else
            forward();
        return task;
    }
    std::shared_ptr<kit::DownloadTask> download(const std::string& bucket, const std::string& key) override {
        ++downloads;
        return inner_->download(bucket, key);
    }
    // Holding is turned off first. held_ is moved out before it is run, so the loop never walks a
    // vector that changes, and the list is left empty.
    void release() {
        holdUploads = false;
        auto held = std::move(held_);
        for (auto& forward : held)
            forward();
    }

    bool holdUploads = false;
    std::optional<kit::Error> failUploads;
    int uploads = 0;
    int downloads = 0;

private:
    std::shared_ptr<kit::ObjectStore> inner_;
    std::vector<std::function<void()>> held_;
};

/// Opens nothing: notes each link, answers "can open" for http and https (with a browser) and mailto
/// (with a mail program).
class NotingLinkOpener : public kit::LinkOpener {
public:
    // A URL with no scheme cannot be opened.
    bool canOpen(const std::string& url) const override {
        auto scheme = schemeOf(url);
        return scheme && (((*scheme == "http" || *scheme == "https") && hasBrowser) ||
                          (*scheme == "mailto" && hasMailProgram));
    }
    bool hasMailProgram = true;
    bool hasBrowser = true;
    // Each URL is noted, even one that it answers it cannot open.
    bool open(const std::string& url) override {
        opened.push_back(url);
        return canOpen(url);
    }
    std::vector<std::string> opened;
};

// SetUp sets the language and the replay host before the base setup. It then puts in a replay
// store over the gate, a game store in the test folder and the noting link opener. TearDown drops
// the screen first and then undoes each of these.
class ReplayScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        setenv("LANGUAGE", "en", 1);
        setenv("VELMORA_REPLAY_HOST", "replays.velmora.example", 1);
        ScreenTest::SetUp();
        Services::replace<ReplayStore>(std::make_shared<ReplayStore>(gate));
        Services::replace<GameStore>(std::make_shared<GameStore>(local.folder / "games"));
        kit::Application::sharedInstance().setLinkOpener(links);
    }
    void TearDown() override {
        screen.reset();
        kit::Application::sharedInstance().setLinkOpener(nullptr);
        Services::replace<ReplayStore>(nullptr);
        Services::replace<GameStore>(nullptr);
        unsetenv("VELMORA_REPLAY_HOST");
        ScreenTest::TearDown();
    }

    // The screen is pushed with animation. One second lets the push finish, and the layout that
    // follows gives later taps real frames.
    std::shared_ptr<ReplayViewController> open(std::shared_ptr<Game> game, bool invert = false) {
        screen =
            std::make_shared<ReplayViewController>(std::weak_ptr<VLAlertView>(), std::move(game), invert);
        stack->pushViewController(screen, true);
        advance(1);
        window->layoutIfNeeded();
        return screen;
    }
    /// A finished game whose replay the store already holds: the screen reads it back, uploading nothing.
    std::shared_ptr<Game> alreadyUploadedGame() {
        // The document goes straight into the local store and not through the gate, so
        // gate->uploads stays zero. Running until idle lets the stored copy land before the game
        // is returned.
        auto game = playedGame();
        game->setUploaded(true);
        EXPECT_FALSE(local.store->uploadDocument(game->exportDictionary(), game->exportIdentifier(), nullptr, nullptr)
                         ->isCancelled());
        kit::RunLoop::sharedInstance().runUntilIdle();
        return game;
    }
    /// Laid out first, as a drawn frame would be.
    void tapView(const std::shared_ptr<kit::View>& view) {
        window->layoutIfNeeded();
        const kit::Rect box = view->bounds();
        // Taps the view's centre, converted to window coordinates.
        host->tap(view->convertPointTo({box.size.width / 2, box.size.height / 2}, nullptr));
        advance(0.2);
    }
    void snapshotAs(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("replay-" + name + ".png"));
    }

    LocalReplayStore local{"replay-screen-tests"};
    // The gate wraps the same objects that local.store uses, so uploads through the screen and the
    // test's direct stores reach one place.
    std::shared_ptr<GatedObjectStore> gate = std::make_shared<GatedObjectStore>(local.objects);
    std::shared_ptr<NotingLinkOpener> links = std::make_shared<NotingLinkOpener>();
    std::shared_ptr<ReplayViewController> screen;
};

} // namespace velmora::test
