#pragma once

#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <string>

namespace velmora::test {

/// A headless window on the virtual clock for the players' cards; pictures go to "cards-<name>.png".
class CardTest : public WidgetTest {
protected:
    void cardSnapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("cards-" + name + ".png"));
    }
};

} // namespace velmora::test
