// One line of the rating table: rank, player name and rating; the local player's line stands out.
#pragma once

#include "kit/views/View.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace velmora {

class LeaderboardRowView : public kit::View {
public:
    static constexpr double kHeight = 40;
    static constexpr double kRankWidth = 44;
    static constexpr double kScoreWidth = 72;

    LeaderboardRowView(std::size_t rank, std::string name, std::int64_t rating, bool isLocalPlayer);

    const std::string& name() const { return name_; }
    std::int64_t rating() const { return rating_; }
    bool isLocalPlayer() const { return isLocalPlayer_; }

    void refreshColors();
    void layoutSubviews() override;

private:
    std::string name_;
    std::int64_t rating_;
    bool isLocalPlayer_;
    std::shared_ptr<kit::Label> rankLabel_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::Label> ratingLabel_;
};

} // namespace velmora
