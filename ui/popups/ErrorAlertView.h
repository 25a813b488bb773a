#pragma once

#include "kit/foundation/Expected.h"
#include "ui/popups/VLAlertView.h"

#include <optional>

namespace velmora {

/// The one popup that reports a failed operation: always the same localized title and message; the
/// error itself goes to the log only. Without an error it is never shown.
class ErrorAlertView : public VLAlertView {
public:
    /// Shows a popup for the error, kept by the window until a tap outside its panel; nothing without
    /// an error.
    static void show(const std::optional<kit::Error>& error);

    explicit ErrorAlertView(const std::optional<kit::Error>& error);

    bool hasError() const { return hasError_; }
    /// The base's show, only for an error.
    void show();

private:
    bool hasError_ = false;
};

} // namespace velmora
