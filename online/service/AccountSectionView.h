// Who is signed in to Velmora Online, with the buttons to sign out or to switch to another account.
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

class AccountSectionView : public kit::View {
public:
    static constexpr double kButtonSpacing = 8;

    AccountSectionView(std::string playerName, std::function<void()> signOut,
                       std::function<void()> switchAccount);

    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<VLIconButton>& signOutButton() const { return signOutButton_; }
    const std::shared_ptr<VLIconButton>& switchAccountButton() const { return switchAccountButton_; }
    static double height();

    void refreshTexts();
    void refreshColors();
    void layoutSubviews() override;

private:
    static constexpr double kNameHeight = 24;

    std::string playerName_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<VLIconButton> signOutButton_;
    std::shared_ptr<VLIconButton> switchAccountButton_;
};

} // namespace velmora
