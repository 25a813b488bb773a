#pragma once

#include "core/game/GameEventHandlerQueue.h"
#include "core/services/Services.h"
#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <string>

namespace velmora::test {

/// A headless window on the virtual clock for the players' cards; pictures go to "cards-<name>.png".
class CardTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        queue().reset();
    }
    void TearDown() override {
        queue().reset();
        WidgetTest::TearDown();
    }
    static GameEventHandlerQueue& queue() { return *Services::gameEventHandlerQueue(); }
    void cardSnapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("cards-" + name + ".png"));
    }
};

} // namespace velmora::test
