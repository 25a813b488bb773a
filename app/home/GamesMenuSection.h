#pragma once

#include "app/home/GamesMenuSectionType.h"
#include "kit/graphics/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class Game;

/// One section of the games list: its localized title and colour, and its games, latest first.
class GamesMenuSection {
public:
    explicit GamesMenuSection(GamesMenuSectionType sectionType);

    /// The localized title; none for a value outside the four sections.
    static std::optional<std::string> titleForSectionType(std::uint64_t sectionType);
    static std::optional<kit::Color> colorForSectionType(std::uint64_t sectionType);

    GamesMenuSectionType sectionType() const { return sectionType_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<kit::Color>& color() const { return color_; }
    std::vector<std::shared_ptr<Game>>& games() { return games_; }
    const std::vector<std::shared_ptr<Game>>& games() const { return games_; }

    void refreshText();
    void refreshColor();
    /// Latest `dateToSort` first.
    void sortGames();

private:
    std::optional<std::string> title_;
    std::optional<kit::Color> color_;
    std::vector<std::shared_ptr<Game>> games_;
    GamesMenuSectionType sectionType_;
};

} // namespace velmora
