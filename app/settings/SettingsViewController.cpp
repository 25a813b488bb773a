/*
 * The main settings list. settings_ holds the row types in display order, and each row gets the
 * cell class SettingCell picks for its type, with this screen as the cell's delegate. Button taps
 * are routed by type to push the tutorial, themes, about or language screen onto the navigation
 * controller. The sound switch writes to the settings service. The replay row exists only while a
 * tutorial maker is set; viewDidLoad supplies one if none was given earlier.
 */
#include "app/settings/SettingsViewController.h"

#include "app/about/AboutViewController.h"
#include "app/settings/LanguageViewController.h"
#include "app/settings/SettingCell.h"
#include "app/settings/ThemesViewController.h"
#include "core/services/Services.h"
#include "core/services/Settings.h"
#include "kit/views/NavigationController.h"
#include "kit/views/TableView.h"
#include "tutorial/screens/TutorialGameViewController.h"

namespace velmora {

namespace {

// The rows do not follow the types' numbers: themes (3) comes before about (2).
std::vector<SettingType> rowsWithTutorial(bool tutorial) {
    // Example: with a tutorial the rows are sound, replay, themes, about, language, credits;
    // without one, only the replay row is missing.
    std::vector<SettingType> rows{SettingTypeSound};
    if (tutorial) rows.push_back(SettingTypeReplayTutorial);
    rows.insert(rows.end(),
                {SettingTypeThemes, SettingTypeAbout, SettingTypeLanguage, SettingTypeTranslatorCredits});
    return rows;
}

} // namespace

SettingsViewController::SettingsViewController()
    : settings_(rowsWithTutorial(false)) {
    setTitleKey("settings");
}

void SettingsViewController::setTutorialScreenMaker(TutorialScreenMaker maker) {
    tutorialScreenMaker_ = std::move(maker);
    settings_ = rowsWithTutorial(static_cast<bool>(tutorialScreenMaker_));
    // The table exists only after viewDidLoad. Before that, its first reload picks up the new
    // rows.
    if (tableView_) tableView_->reloadData();
}

void SettingsViewController::viewDidLoad() {
    VLScrollViewController::viewDidLoad();
    if (!tutorialScreenMaker_) {
        // Captured weakly, so the maker stored in this screen's own member does not keep the
        // screen alive. The tutorial it makes still gets this screen as its delegate.
        std::weak_ptr<SettingsViewController> weak =
            std::static_pointer_cast<SettingsViewController>(shared_from_this());
        setTutorialScreenMaker([weak] {
            auto tutorial = TutorialGameViewController::initFromSettings(true);
            tutorial->setDelegate(weak);
            return tutorial;
        });
    }
    tableView_ = std::make_shared<kit::TableView>();
    // The table holds its data source and delegate weakly; this screen outlives it.
    auto self = shared_from_this();
    tableView_->setDataSource(std::shared_ptr<kit::TableViewDataSource>(self, this));
    tableView_->setDelegate(std::shared_ptr<kit::TableViewDelegate>(self, this));
    setScrollView(tableView_);
    tableView_->reloadData();
}

void SettingsViewController::refreshTexts() {
    VLScrollViewController::refreshTexts();
    if (tableView_) refreshScrollViewLayout();
}

size_t SettingsViewController::tableViewNumberOfRowsInSection(kit::TableView&, size_t) {
    return settings_.size();
}

std::shared_ptr<kit::TableViewCell>
SettingsViewController::tableViewCellForRowAtIndexPath(kit::TableView& tableView, kit::IndexPath indexPath) {
    const SettingType type = settings_.at(indexPath.row());
    // An empty reuse queue and a failed cast both fall through to making a fresh cell of the
    // type's class.
    auto cell = std::dynamic_pointer_cast<SettingCell>(
        tableView.dequeueReusableCell(SettingCell::reuseIdentifierForType(type)));
    if (!cell) cell = SettingCell::makeForType(type);
    cell->setSettingType(type);
    // Aliasing pointer: the cell's weak delegate expires together with this screen.
    cell->setDelegate(std::shared_ptr<SettingCellDelegate>(shared_from_this(), this));
    return cell;
}

double SettingsViewController::tableViewHeightForRowAtIndexPath(kit::TableView& tableView,
                                                                kit::IndexPath indexPath) {
    return SettingCell::heightForSettingTypeConstraintToWidth(settings_.at(indexPath.row()),
                                                              tableView.bounds().size.width);
}

void SettingsViewController::buttonTapped(SettingType type) {
    switch (type) {
    case SettingTypeReplayTutorial:
        replayTutorial();
        break;
    case SettingTypeAbout:
        showAbout();
        break;
    case SettingTypeThemes:
        showThemes();
        break;
    case SettingTypeLanguage:
        showLanguages();
        break;
    // A tap on any other type, such as sound or the credits text, does nothing here.
    default:
        break;
    }
}

void SettingsViewController::toggleValueChangedSettingType(bool value, SettingType type) {
    if (type == SettingTypeSound) Services::settings()->setSoundEnabled(value);
}

void SettingsViewController::replayTutorial() {
    // Without a maker there is no replay row, so this does nothing.
    if (tutorialScreenMaker_) push(tutorialScreenMaker_());
}

void SettingsViewController::tutorialDidFinish() {
    // Pops one screen, which returns to this list when the tutorial was pushed from it.
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SettingsViewController::showThemes() {
    push(std::make_shared<ThemesViewController>());
}

void SettingsViewController::showAbout() {
    push(std::make_shared<AboutViewController>());
}

void SettingsViewController::showLanguages() {
    push(std::make_shared<LanguageViewController>());
}

void SettingsViewController::push(const std::shared_ptr<kit::ViewController>& screen) {
    auto* navigation = navigationController();
    // A null screen, or a screen that is not in a navigation stack, makes this do nothing.
    if (screen && navigation) navigation->pushViewController(screen, true);
}

} // namespace velmora
