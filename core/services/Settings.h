#pragma once

namespace velmora {

// The player's sound switch, kept in the user defaults under "Sound" (on until switched off).
class Settings {
public:
    static constexpr const char* soundKey = "Sound";

    bool isSoundEnabled() const;
    void setSoundEnabled(bool enabled);
};

} // namespace velmora
