/*
 * Finds the opening strategy files in a bundle folder, keeps their names after the first listing,
 * and builds strategies from them. Picking one draws a name uniformly from that list, reads its
 * board and sets the level.
 */
#include "ai/strategy/StrategyLoader.h"

#include "core/services/Services.h"

namespace velmora {

std::shared_ptr<StrategyLoader> StrategyLoader::sharedInstance() {
    return Services::shared<StrategyLoader>([] { return std::make_shared<StrategyLoader>(); });
}

StrategyLoader::StrategyLoader() : StrategyLoader(kit::Bundle::sharedInstance(), kit::Random::sharedInstance()) {}

StrategyLoader::StrategyLoader(const kit::Bundle& bundle, kit::Random& random)
    : bundle_(bundle), random_(random), reader_(bundle) {}

const std::vector<std::string>& StrategyLoader::strategyNames() {
    // Listed once: later calls return the kept names, even if the folder has changed since.
    if (!strategyNames_) {
        std::vector<std::string> names;
        for (const auto& path : bundle_.pathsForResources("json", kFolder)) names.push_back(path.stem().string());
        strategyNames_ = std::move(names);
    }
    return *strategyNames_;
}

std::shared_ptr<AIOpeningStrategy> StrategyLoader::strategyNamed(const std::string& name) const {
    auto strategy = std::make_shared<AIOpeningStrategy>();
    strategy->setName(name);
    // The board comes from the reader, and the strategy is returned even when no board could be
    // read.
    strategy->setState(reader_.gameboardStateFromFilenameInDirectory(name, kFolder));
    return strategy;
}

std::shared_ptr<AIOpeningStrategy> StrategyLoader::pickOpeningStragegyForLevel(AILevel level) {
    const std::vector<std::string>& names = strategyNames();
    // With no files there is nothing to draw from, and random_.below is never called with zero.
    if (names.empty()) return nullptr;
    auto strategy = strategyNamed(names[random_.below(static_cast<std::uint32_t>(names.size()))]);
    strategy->setLevel(level);
    return strategy;
}

} // namespace velmora
