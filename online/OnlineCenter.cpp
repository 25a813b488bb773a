#include "online/OnlineCenter.h"

#include "core/services/Services.h"
#include "kit/views/ViewController.h"

#include <algorithm>

namespace velmora {

std::shared_ptr<OnlineCenter> Services::onlineCenter() {
    return shared<OnlineCenter>([] { return std::make_shared<OnlineCenter>(); });
}

void OnlineCenter::setup() {
    setOnlineStatus(OnlineStatusSettingUp);
    // No online service answers yet: the sign-in ends at once without a sign-in screen, which the
    // screens show as an online choice that cannot be taken.
    setOnlineStatus(OnlineStatusCancelled);
}

template <class Observer, class Value>
kit::Observation OnlineCenter::add(std::shared_ptr<Observers<Observer>>& observers, Observer observer, Value now) {
    const unsigned id = observers->next++;
    observers->list.emplace_back(id, observer);
    observer(now);
    std::weak_ptr<Observers<Observer>> weak = observers;
    return kit::Observation([weak, id] {
        if (auto held = weak.lock())
            std::erase_if(held->list, [id](const auto& entry) { return entry.first == id; });
    });
}

template <class ObserverList, class Value>
void OnlineCenter::tell(const std::shared_ptr<ObserverList>& observers, Value value) {
    // A copy: an observer may stop observing while it is told.
    const auto list = observers->list;
    for (const auto& [id, observer] : list) {
        const bool stillThere = std::any_of(observers->list.begin(), observers->list.end(),
                                            [id = id](const auto& entry) { return entry.first == id; });
        if (stillThere) observer(value);
    }
}

kit::Observation OnlineCenter::observeOnlineStatus(StatusObserver observer) {
    return add(statusObservers_, std::move(observer), onlineStatus_);
}

kit::Observation OnlineCenter::observeLoadingGames(LoadingObserver observer) {
    return add(loadingObservers_, std::move(observer), loadingGames_);
}

std::optional<std::string> OnlineCenter::localPlayerID() const {
    return std::nullopt;
}

bool OnlineCenter::isLocalPlayer(const std::optional<std::string>& playerID) const {
    const auto local = localPlayerID();
    return playerID && local && *playerID == *local;
}

void OnlineCenter::authenticateLocalPlayerFromController(const std::shared_ptr<kit::ViewController>& controller) {
    if (isAuthenticated() || !controller) return;
    presentingViewController_ = controller;
}

void OnlineCenter::loadExistingGames(GameCallback /*callback*/) {
    // Not signed in: there are no matches, so nothing loads and nothing is reported.
    setLoadingGames(false);
}

void OnlineCenter::showGame(const std::shared_ptr<Game>& game) {
    if (gameOpener_ && game) gameOpener_(game);
}

void OnlineCenter::setOnlineStatus(OnlineStatus status) {
    if (onlineStatus_ == status) return;
    onlineStatus_ = status;
    tell(statusObservers_, status);
}

void OnlineCenter::setLoadingGames(bool loading) {
    if (loadingGames_ == loading) return;
    loadingGames_ = loading;
    tell(loadingObservers_, loading);
}

} // namespace velmora
