#pragma once

namespace velmora {

class FriendRequestComposeViewController;

// Told when the composer is done, sent or closed; the delegate dismisses it.
class FriendRequestComposeViewControllerDelegate {
public:
    virtual ~FriendRequestComposeViewControllerDelegate() = default;
    virtual void
    friendRequestComposeViewControllerDidFinish(FriendRequestComposeViewController& composer) = 0;
};

} // namespace velmora
