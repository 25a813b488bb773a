#pragma once

#include "kit/views/View.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class TextLayer;
}

namespace velmora {

/// The banner that drops in from above the board to say why a play was refused, stays 2 seconds
/// after the last message and slides away. A new message while it shows replaces the text.
class NotificationView : public kit::View {
public:
    /// The time the banner stays after the last `show`.
    static constexpr double kShowDuration = 2.0;
    static constexpr double kHideDuration = 0.25;

    explicit NotificationView(const kit::Rect& frame = {});
    ~NotificationView() override;

    /// Stores the text and sizes the banner to it (at `width`); does not show it.
    void setMessage(const std::string& message);
    /// Brings the banner in to its resting position (its centre, placed by the owner), or keeps it in
    /// and restarts its time.
    void show();
    /// Slides the banner up while it fades (at once when it is not showing), then runs `completion`.
    void hideWithCompletion(std::function<void()> completion);
    void refreshColors();

    const std::string& message() const { return message_; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    const std::shared_ptr<kit::TextLayer>& textLayer() const { return textLayer_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

protected:
    void boundsSizeDidChange(kit::Size oldSize) override;

private:
    void scheduleHide();
    void placeText();

    bool visible_ = false;
    std::string message_;
    double width_ = 0;
    std::shared_ptr<kit::TextLayer> textLayer_;
};

} // namespace velmora
