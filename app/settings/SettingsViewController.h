#pragma once

#include "app/settings/SettingCellDelegate.h"
#include "kit/views/TableViewDataSource.h"
#include "kit/views/TableViewDelegate.h"
#include "tutorial/screens/TutorialViewControllerDelegate.h"
#include "ui/screens/VLScrollViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {
class TableView;
class ViewController;
} // namespace kit

namespace velmora {

/// The settings list the home screen opens: sound, the tutorial replay, themes, about, language and
/// the translator credits. Main thread only.
class SettingsViewController : public VLScrollViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public SettingCellDelegate,
                               public TutorialViewControllerDelegate {
public:
    /// Makes the tutorial screen that the replay row pushes.
    using TutorialScreenMaker = std::function<std::shared_ptr<kit::ViewController>()>;

    SettingsViewController();

    void viewDidLoad() override;
    /// Also fits the list to its new height: the credits row comes and goes with the language.
    void refreshTexts() override;

    /// With a maker the replay row shows, second in the list. Once loaded, a list without one replays
    /// the bundled tutorial with itself as the tutorial's delegate.
    void setTutorialScreenMaker(TutorialScreenMaker maker);
    /// The row types in row order.
    const std::vector<SettingType>& settings() const { return settings_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

    size_t tableViewNumberOfRowsInSection(kit::TableView& tableView, size_t section) override;
    std::shared_ptr<kit::TableViewCell> tableViewCellForRowAtIndexPath(kit::TableView& tableView,
                                                                       kit::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView& tableView, kit::IndexPath indexPath) override;

    void buttonTapped(SettingType type) override;
    void toggleValueChangedSettingType(bool value, SettingType type) override;

    void replayTutorial();
    /// The tutorial's end: back to this list.
    void tutorialDidFinish() override;
    void showThemes();
    void showAbout();
    void showLanguages();

private:
    void push(const std::shared_ptr<kit::ViewController>& screen);

    std::shared_ptr<kit::TableView> tableView_;
    std::vector<SettingType> settings_;
    TutorialScreenMaker tutorialScreenMaker_;
};

} // namespace velmora
