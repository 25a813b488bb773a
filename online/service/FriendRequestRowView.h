// A friend request waiting for the player: who sent it and a button to accept it.
#pragma once

#include "kit/views/View.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace velmora {

class VLIconButton;

class FriendRequestRowView : public kit::View {
public:
    static constexpr double kAcceptWidth = 120;

    FriendRequestRowView(std::string senderID, std::string senderAlias, std::function<void()> accept);

    const std::string& senderID() const { return senderID_; }
    const std::shared_ptr<VLIconButton>& acceptButton() const { return acceptButton_; }
    static double height();

    void refreshTexts();
    void refreshColors();
    void layoutSubviews() override;

private:
    std::string senderID_;
    std::string senderAlias_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<VLIconButton> acceptButton_;
};

} // namespace velmora
