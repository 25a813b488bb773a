#pragma once

namespace kit {

enum class AudioSessionCategory { Ambient, SoloAmbient, Playback };

// How the program's sounds share the machine's audio. Every category mixes with other programs on
// this desktop; the category is kept for callers that ask.
class AudioSession {
public:
    static AudioSession& sharedInstance();

    AudioSessionCategory category() const { return category_; }
    // Returns false when the category cannot be applied (never on this platform).
    bool setCategory(AudioSessionCategory category);

private:
    AudioSessionCategory category_ = AudioSessionCategory::SoloAmbient;
};

} // namespace kit
