#pragma once

#include "kit/views/CollectionViewCell.h"
#include "ui/buttons/VLButton.h"
#include "ui/lists/VLCollectionViewCellDelegate.h"

#include <functional>
#include <memory>

namespace kit {
class GestureRecognizer;
}

namespace velmora {

/// A collection cell that is one full-size button; its taps and long presses go to the delegate.
class VLCollectionViewCell : public kit::CollectionViewCell {
public:
    /// Makes the cell's button at a frame.
    using ButtonClass = std::function<std::shared_ptr<VLButton>(const kit::Rect& frame)>;

    /// The class of the button: VLButton here. A subclass with another button hides this with its own
    /// and hands it to the protected constructor.
    static ButtonClass buttonClass();

    explicit VLCollectionViewCell(const kit::Rect& frame = {});

    const std::shared_ptr<VLButton>& button() const { return button_; }
    std::shared_ptr<VLCollectionViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLCollectionViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    /// The button's touch-up-inside action.
    void buttonTapped();
    /// The long-press action: reports only when the press ends.
    void longPress(kit::GestureRecognizer& recognizer);

protected:
    VLCollectionViewCell(const kit::Rect& frame, const ButtonClass& buttonClass);

private:
    std::weak_ptr<VLCollectionViewCellDelegate> delegate_;
    std::shared_ptr<VLButton> button_;
};

} // namespace velmora
