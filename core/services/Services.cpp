/*
 * Keeps one long-lived object per type in a static map of type-erased shared pointers. The
 * header's shared<T> calls find, then make, then keep, and the accessors here only supply the
 * default make_shared. put and reset let tests swap or clear objects.
 */
#include "core/services/Services.h"

#include <unordered_map>

#include "core/services/Analytics.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Settings.h"
#include "core/services/SoundManager.h"

namespace velmora {

namespace {

std::unordered_map<std::type_index, std::shared_ptr<void>>& slots() {
    // A function-local static exists before its first use, whatever the order of static
    // initialization.
    static std::unordered_map<std::type_index, std::shared_ptr<void>> store;
    return store;
}

} // namespace

std::shared_ptr<void> Services::find(std::type_index type) {
    auto found = slots().find(type);
    return found == slots().end() ? nullptr : found->second;
}

std::shared_ptr<void> Services::keep(std::type_index type, std::shared_ptr<void> object) {
    auto& slot = slots()[type];
    // If the slot was filled while make ran, the first stored object wins and the new one is
    // dropped.
    if (!slot) slot = std::move(object);
    return slot;
}

void Services::put(std::type_index type, std::shared_ptr<void> object) {
    // A null object erases the slot, so the next request makes a fresh object.
    if (object) slots()[type] = std::move(object);
    else slots().erase(type);
}

void Services::reset() {
    // Objects may ask the hub for others while they are destroyed: empty the store first.
    auto old = std::move(slots());
    // A moved-from map is valid but unspecified, so clear puts the store in a known empty state
    // before the old objects are destroyed.
    slots().clear();
    old.clear();
}

std::shared_ptr<Settings> Services::settings() {
    return shared<Settings>([] { return std::make_shared<Settings>(); });
}

std::shared_ptr<Analytics> Services::analytics() {
    return shared<Analytics>([] { return std::make_shared<Analytics>(); });
}

std::shared_ptr<SoundManager> Services::soundManager() {
    return shared<SoundManager>([] { return std::make_shared<SoundManager>(); });
}

std::shared_ptr<LanguagesHandler> Services::languagesHandler() {
    return shared<LanguagesHandler>([] { return std::make_shared<LanguagesHandler>(); });
}

} // namespace velmora
