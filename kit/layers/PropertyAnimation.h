#pragma once

#include "kit/layers/Animation.h"
#include "kit/layers/KeyPath.h"

#include <optional>
#include <string>

namespace kit {

/// An animation of one layer property named by its key path ("opacity", "transform.scale").
class PropertyAnimation : public Animation {
public:
    /// The key path as given; an unknown name animates nothing.
    const std::string& keyPath() const { return keyPathName_; }
    void setKeyPath(std::string name);
    std::optional<KeyPath> parsedKeyPath() const { return keyPath_; }

protected:
    explicit PropertyAnimation(std::string keyPath) { setKeyPath(std::move(keyPath)); }

private:
    std::string keyPathName_;
    std::optional<KeyPath> keyPath_;
};

} // namespace kit
