#pragma once

#include "core/services/SoundManager.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// Notes the names of the sounds asked for and plays none; tests put it in the hub in place of the
/// real sound manager.
class SoundRecorder : public SoundManager {
public:
    std::shared_ptr<kit::AudioPlayer> playerWithSoundNamed(const std::string& name) override {
        names.push_back(name);
        return nullptr;
    }
    std::vector<std::string> names;
};

} // namespace velmora::test
