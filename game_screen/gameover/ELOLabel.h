#pragma once

#include "core/rating/ELOScore.h"
#include "kit/graphics/Color.h"
#include "kit/views/View.h"

#include <memory>
#include <optional>

namespace kit {
class Label;
}

namespace velmora {

/// A player's rating change, then the new rating: two labels over each other, one visible at a time.
class ELOLabel : public kit::View {
public:
    ELOLabel();
    void layoutSubviews() override;
    void refreshContent();
    bool hasScore() const { return score_.has_value(); }
    /// Cross-fades the two labels.
    void toggleContent();
    static double fontSize();

    const std::optional<kit::Color>& color() const { return color_; }
    void setColor(std::optional<kit::Color> color) { color_ = std::move(color); }
    const std::optional<ELOScore>& score() const { return score_; }
    void setScore(std::optional<ELOScore> score) { score_ = std::move(score); }
    const std::shared_ptr<kit::Label>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<kit::Label>& operationLabel() const { return operationLabel_; }

private:
    std::optional<kit::Color> color_;
    std::optional<ELOScore> score_;
    std::shared_ptr<kit::Label> scoreLabel_;
    std::shared_ptr<kit::Label> operationLabel_;
};

} // namespace velmora
