#pragma once

namespace velmora {

class VLAlertView;

/// Hears when a popup has gone for good.
class VLAlertViewDelegate {
public:
    virtual ~VLAlertViewDelegate() = default;
    /// Once per dismissal, after the popup has left the window.
    virtual void alertViewDidDismiss(VLAlertView&) {}
};

} // namespace velmora
