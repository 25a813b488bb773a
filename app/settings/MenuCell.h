#pragma once

#include "kit/views/TableViewCell.h"
#include "ui/buttons/VLIconButtonSize.h"

#include <memory>
#include <string>

namespace velmora {

class VLIconButton;

/// A row of the themes and language lists: one multi-line icon button across the row.
class MenuCell : public kit::TableViewCell {
public:
    /// The row's height for a title: the button's height for it, plus air above and below.
    static double heightWithTitleConstraintToWidthSize(const std::string& title, double width,
                                                       VLIconButtonSize size);

    void layoutSubviews() override;

    const std::shared_ptr<VLIconButton>& button() const { return button_; }

protected:
    MenuCell(std::string reuseIdentifier, std::shared_ptr<VLIconButton> button, VLIconButtonSize size);
    /// The row's tap; nothing in the base.
    virtual void buttonTapped() {}

private:
    std::shared_ptr<VLIconButton> button_;
};

} // namespace velmora
