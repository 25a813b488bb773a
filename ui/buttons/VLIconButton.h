#pragma once

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/text/TextAttributes.h"
#include "ui/buttons/VLButton.h"
#include "ui/buttons/VLIconButtonSize.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ActivityIndicatorView;
class Label;
} // namespace kit

namespace velmora {

/// A button with an upper-case title, an optional icon in a square at its left and a spinner at its
/// right end while the work it started runs.
class VLIconButton : public VLButton {
public:
    explicit VLIconButton(const kit::Rect& frame = {});

    /// Per size class, for the idiom of the screen in use (phone unless it is a tablet).
    static double defaultHeight(VLIconButtonSize size);
    static double fontSize(VLIconButtonSize size);
    static double titleLeftMargin(VLIconButtonSize size);
    /// The height a multiline button of this width needs for the title, never below the default.
    static double heightWithTitleConstraintToWidthSize(const std::string& title, double width,
                                                       VLIconButtonSize size);

    const std::string& title() const { return title_; }
    /// Stored in upper case.
    void setTitle(const std::string& title);
    /// The title as given: what the player typed (a server address) keeps its case.
    void setTitleKeepingCase(const std::string& title);
    VLIconButtonSize size() const { return size_; }
    void setSize(VLIconButtonSize size);
    bool multiline() const { return multiline_; }
    void setMultiline(bool multiline);
    bool isLoading() const { return loading_; }
    /// A loading button is disabled and shows its spinner until loading ends.
    void setLoading(bool loading);

    const std::shared_ptr<kit::View>& iconView() const { return iconView_; }
    void setIconView(std::shared_ptr<kit::View> view);
    /// The image, centred and unscaled, as the icon.
    void setIconImage(kit::ImagePtr image);

    /// The title colour; reading it while none is set takes (and keeps) the theme's text colour.
    kit::Color textColor();
    void setTextColor(std::optional<kit::Color> color);

    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    double titleLabelLeftMargin() const { return titleLabelLeftMargin_; }
    /// The width the title is fitted to.
    double titleWidth() const { return titleWidth_; }

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    /// Background by state, title back to the theme's text colour, spinner tinted alike.
    void refreshColors() override;
    void layoutSubviews() override;

protected:
    void refreshAttributes();
    void refreshTextColor();

private:
    std::optional<kit::TextAttributes> titleAttributes();
    /// The icon's size inside the left square: a small button keeps the phone's air around it.
    kit::Size fittedIconSize(kit::Size icon) const;
    double spinnerSize() const;
    double spinnerMargin() const;

    bool multiline_ = false;
    bool loading_ = false;
    std::optional<kit::Color> textColor_;
    std::shared_ptr<kit::View> iconView_;
    std::string title_;
    VLIconButtonSize size_ = VLIconButtonSizeLarge;
    std::shared_ptr<kit::Label> titleLabel_;
    double titleLabelLeftMargin_ = 0;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::optional<kit::TextAttributes> attributes_;
    double titleWidth_ = 0;
};

} // namespace velmora
