#pragma once

#include "kit/graphics/Color.h"
#include "kit/text/Font.h"
#include "kit/views/CollectionReusableView.h"
#include "kit/views/Label.h"

#include <memory>
#include <optional>
#include <string>

namespace velmora {

/// A section's upper-case title above its items, fitted to the header's width.
class VLCollectionHeaderView : public kit::CollectionReusableView {
public:
    explicit VLCollectionHeaderView(const kit::Rect& frame = {});

    /// The title font at 16 points, 20 on the tablet.
    static kit::Font font();
    /// The height the title takes: its capitals rounded up, plus one point.
    static double textHeight();

    const std::optional<std::string>& title() const { return title_; }
    /// The title in the style sheet's text colour.
    void setTitle(const std::optional<std::string>& title);
    /// Stores the title in upper case and its colour; redraws when there is a title.
    void setTitleColor(const std::optional<std::string>& title, const std::optional<kit::Color>& color);
    /// The title's colour; none draws it in the text's default colour.
    const std::optional<kit::Color>& color() const { return color_; }
    void setColor(const std::optional<kit::Color>& color) { color_ = color; }
    const std::shared_ptr<kit::Label>& label() const { return label_; }

    /// The label's text again, fitted to the header's full width; nothing while it has no width or title.
    void refreshTitle();
    void layoutSubviews() override;

private:
    std::optional<std::string> title_;
    std::shared_ptr<kit::Label> label_;
    std::optional<kit::Color> color_;
};

} // namespace velmora
