/*
 * Keeps the key path's name as given, beside its parsed form.
 */
#include "kit/layers/PropertyAnimation.h"

namespace kit {

void PropertyAnimation::setKeyPath(std::string name) {
    // Parsed first: the move on the next line leaves `name` unusable.
    keyPath_ = keyPathNamed(name);
    keyPathName_ = std::move(name);
}

} // namespace kit
