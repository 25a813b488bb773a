#pragma once

#include "kit/layers/AnimationValue.h"

#include <utility>
#include <vector>

namespace kit {

class Animation;

/// Start values that a layer fixed when an animation was added ("from the current value").
class ResolvedValues {
public:
    void set(const Animation* animation, AnimationValue value) {
        values_.emplace_back(animation, std::move(value));
    }
    const AnimationValue* find(const Animation* animation) const {
        for (const auto& [a, v] : values_)
            if (a == animation) return &v;
        return nullptr;
    }

private:
    std::vector<std::pair<const Animation*, AnimationValue>> values_;
};

} // namespace kit
