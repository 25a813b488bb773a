#pragma once

#include "ai/search/AILevel.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/board/MapReader.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Random.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Lists and reads the opening strategies of the bundle folder "strategies/opening". Main thread.
namespace velmora {

class StrategyLoader {
public:
    /// The program's shared instance, made on first use. A shared pointer, as every `Services` slot
    /// hands out: tests swap or empty the slot while a caller may still hold it.
    static std::shared_ptr<StrategyLoader> sharedInstance();

    StrategyLoader();
    // Reads from another bundle and draws from another source (tests); both must outlive the loader.
    StrategyLoader(const kit::Bundle& bundle, kit::Random& random);

    // The names of the folder's ".json" files without extension, sorted; read on first use and kept.
    const std::vector<std::string>& strategyNames();
    // A new strategy toward the named file's board (none when the file is missing), for player 1 and
    // level 0 until set.
    std::shared_ptr<AIOpeningStrategy> strategyNamed(const std::string& name) const;
    // A strategy drawn uniformly from the folder with the given level; nullptr when there is none.
    std::shared_ptr<AIOpeningStrategy> pickOpeningStragegyForLevel(AILevel level);

    static constexpr const char* kFolder = "strategies/opening";

private:
    const kit::Bundle& bundle_;
    kit::Random& random_;
    MapReader reader_;
    std::optional<std::vector<std::string>> strategyNames_;
};

} // namespace velmora
