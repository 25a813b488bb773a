// The base of the Velmora Online screens: a centred column of texts, buttons and rows under the
// title, scrolling when it is taller than the screen, in the theme's colours and the interface
// language.
#pragma once

#include "ui/screens/VLScrollViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class ScrollView;
class View;
} // namespace kit

namespace velmora {

class VLIconButton;

class ServiceViewController : public VLScrollViewController {
public:
    static constexpr double kTabletColumnWidth = 420;
    static constexpr double kPhoneColumnMargin = 32;
    static constexpr double kColumnTop = 8;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void refreshColors() override;

    // The column's width on this device.
    double columnWidth() const { return columnWidth_; }
    const std::shared_ptr<kit::ScrollView>& columnView() const { return columnView_; }

protected:
    struct ColumnItem {
        std::shared_ptr<kit::View> view;
        double spaceAfter = 8;
    };

    // The views from the top down; hidden ones take no room.
    virtual std::vector<ColumnItem> column() const = 0;
    // Makes the screen's own views (after the base's view has loaded).
    virtual void buildColumn() = 0;
    // Called before the column is placed: a screen may show or hide its views for the room there is.
    virtual void willLayoutColumn() {}
    // The height of a view of the column: a label its text's (at most its number of lines), a button
    // its size's, any other view its own.
    virtual double heightOfViewInWidth(const kit::View& view, double width) const;

    std::shared_ptr<kit::Label> makeLabel(double fontSize, bool secondary);
    std::shared_ptr<VLIconButton> makeButton(std::function<void()> action);
    // Places the column again after a change of its content.
    void relayoutColumn();
    // The column's height under the title before it must scroll (known once the view is laid out).
    double columnAvailableHeight() const { return columnAvailableHeight_; }

    static std::string localized(const std::string& key);

private:
    double columnWidth_ = 0;
    double columnAvailableHeight_ = 0;
    std::shared_ptr<kit::ScrollView> columnView_;
    std::vector<std::pair<std::weak_ptr<kit::Label>, bool>> labels_;
};

} // namespace velmora
