#pragma once

#include "app/settings/SettingCell.h"
#include "app/settings/SettingsViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Application.h"
#include "kit/host/LinkOpener.h"
#include "kit/layers/TextLayer.h"
#include "kit/views/Label.h"
#include "kit/views/TableView.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velmora::test {

/// Opens nothing: notes every link it is handed and answers "can open" for the schemes it is given.
class FakeLinkOpener : public kit::LinkOpener {
public:
    bool canOpen(const std::string& url) const override {
        auto scheme = schemeOf(url);
        return scheme && openableSchemes.count(*scheme) > 0;
    }
    bool open(const std::string& url) override {
        opened.push_back(url);
        return canOpen(url);
    }
    std::set<std::string> openableSchemes{"http", "https"};
    std::vector<std::string> opened;
};

/// A headless window whose root is a navigation stack holding a new settings screen, on a first run
/// with sound on, the system's language and a link opener that opens nothing.
class SettingsScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        // The system speaks English unless a test says otherwise.
        setenv("LANGUAGE", "en", 1);
        WidgetTest::SetUp();
        clearSettings();
        kit::Application::sharedInstance().setLinkOpener(links);
    }
    void TearDown() override {
        stack.reset();
        settings.reset();
        kit::Application::sharedInstance().setLinkOpener(nullptr);
        clearSettings();
        WidgetTest::TearDown();
    }

    static void clearSettings() {
        auto& defaults = kit::UserDefaults::sharedInstance();
        for (const char* key : {"Sound", "Language", "theme", "UnlockSecretThemeKey"})
            defaults.removeObject(key);
    }

    void openSettings() {
        settings = std::make_shared<SettingsViewController>();
        stack = VLNavigationViewController::initWithRootViewController(settings);
        window->setRootViewController(stack);
        advance(0.1);
    }
    /// Pushes a screen on the stack and lets the transition finish.
    void push(const kit::ViewControllerPtr& screen) {
        stack->pushViewController(screen, true);
        advance(1);
    }
    template <class Screen> std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(stack->viewControllers().back());
    }
    /// A tap in the middle of a view, as the player would make it.
    void tapView(const std::shared_ptr<kit::View>& view) {
        const kit::Rect box = view->bounds();
        host->tap(view->convertPointTo({box.size.width / 2, box.size.height / 2}, nullptr));
        advance(1);
    }
    template <class Cell> static std::shared_ptr<Cell> cellAt(kit::TableView& table, size_t row) {
        return std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath({0, row}));
    }
    template <class Cell> std::shared_ptr<Cell> settingCell(SettingType type) const {
        const auto& rows = settings->settings();
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row] == type) return cellAt<Cell>(*settings->tableView(), row);
        return nullptr;
    }
    void picture(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("settings-" + name + ".png"));
    }

    std::shared_ptr<FakeLinkOpener> links = std::make_shared<FakeLinkOpener>();
    std::shared_ptr<SettingsViewController> settings;
    std::shared_ptr<VLNavigationViewController> stack;
};

} // namespace velmora::test
