/*
 * Registers two factories with the online centre: one builds a sign-in screen, the other a
 * friend-request composer for a given player ID. Each gets the centre's service, read when the
 * factory runs.
 */
#include "online/service/OnlineServiceScreens.h"

#include "online/center/OnlineCenter.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/service/SignInViewController.h"

namespace velmora::OnlineServiceScreens {

void install(OnlineCenter& center) {
    center.setSignInScreenFactory([](OnlineCenter& center) -> std::shared_ptr<kit::ViewController> {
        return std::make_shared<SignInViewController>(center.service());
    });
    center.setFriendRequestComposerFactory(
        [](OnlineCenter& center, const std::string& playerID) -> std::shared_ptr<kit::ViewController> {
            return std::make_shared<FriendRequestComposeViewController>(center.service(), playerID);
        });
}

} // namespace velmora::OnlineServiceScreens
