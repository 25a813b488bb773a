#include "online/photos/PlayerPhotoEntry.h"

#include "core/services/Localization.h"
#include "kit/gamekit/MatchService.h"
#include "kit/views/ViewController.h"
#include "online/photos/PlayerPhotoViewController.h"
#include "ui/images/Icons.h"

namespace velmora {

std::shared_ptr<PlayerPhotoEntry> PlayerPhotoEntry::make(std::weak_ptr<kit::ViewController> presenter,
                                                         std::shared_ptr<kit::MatchService> service) {
    auto entry = std::make_shared<PlayerPhotoEntry>();
    entry->setSize(VLIconButtonSizeMedium);
    // The service logo keeps its own colours, as in the new-game dialog: a tint turns its discs to mud.
    entry->setIconImage(Icons::bundleImageNamed("game-center-icon"));
    entry->addAction(kit::ControlEventTouchUpInside, [presenter, service](kit::Control&) {
        if (auto screen = presenter.lock())
            screen->presentViewController(std::make_shared<PlayerPhotoViewController>(service), true);
    });
    entry->refreshTexts();
    return entry;
}

void PlayerPhotoEntry::refreshTexts() {
    setTitle(Localization::sharedInstance().localizedString("online_photo"));
}

} // namespace velmora
