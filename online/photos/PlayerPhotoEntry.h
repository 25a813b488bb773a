#pragma once

#include "ui/buttons/VLIconButton.h"

#include <memory>

namespace kit {
class MatchService;
class ViewController;
} // namespace kit

namespace velmora {

/// The button of the online centre's screens that opens the local player's photo screen.
class PlayerPhotoEntry : public VLIconButton {
public:
    /// Presents the photo screen from `presenter` when tapped.
    static std::shared_ptr<PlayerPhotoEntry> make(std::weak_ptr<kit::ViewController> presenter,
                                                  std::shared_ptr<kit::MatchService> service);

    void refreshTexts();
};

} // namespace velmora
