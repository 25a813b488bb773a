#pragma once

namespace velmora {

class VLCollectionViewCell;

/// Hears about taps and long presses on the cells of a collection view.
class VLCollectionViewCellDelegate {
public:
    virtual ~VLCollectionViewCellDelegate() = default;
    virtual void buttonTapped(VLCollectionViewCell& cell) = 0;
    /// Once per long press, when the finger lifts; the press then makes no tap.
    virtual void longPress(VLCollectionViewCell& cell) = 0;
};

} // namespace velmora
