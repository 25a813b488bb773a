/*
 * Keeps the chosen audio category as a plain value; setting it always succeeds and changes nothing
 * else.
 */
#include "kit/audio/AudioSession.h"

namespace kit {

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(AudioSessionCategory category) {
    category_ = category;
    return true;
}

} // namespace kit
