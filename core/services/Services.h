#pragma once

#include <memory>
#include <typeindex>
#include <utility>

namespace velmora {

class Settings;
class GameEventHandlerQueue;
class Analytics;
class GameStore;
class SoundManager;
class LanguagesHandler;

// The hub of the program's long-lived shared objects: each is made on its first request and the same
// object is handed out for the rest of the run. Main thread only.
//
// The accessors below are the game core's own objects. A class of a higher folder owns its shared
// instance as `X::sharedInstance()`, defined beside X as one line over the slot store:
//
//     std::shared_ptr<X> X::sharedInstance() {
//         return Services::shared<X>([] { return std::make_shared<X>(); });
//     }
//
// Either way `replace<T>` swaps the object for tests. So every slot hands out a shared pointer, and
// the `sharedInstance()` over it returns one too: a caller that holds the object keeps it alive across
// a swap, and weak references to it stay sound. (Kit's shared instances, made once for the whole run
// and never swapped, return references.)
class Services {
public:
    static std::shared_ptr<Settings> settings();
    static std::shared_ptr<GameEventHandlerQueue> gameEventHandlerQueue(); // core/game
    static std::shared_ptr<Analytics> analytics();
    static std::shared_ptr<GameStore> gameStore();                         // core/store
    static std::shared_ptr<SoundManager> soundManager();
    static std::shared_ptr<LanguagesHandler> languagesHandler();

    // The slot of type T: the object already made, else the one `make` returns, kept from then on.
    // `make` may ask the hub for other objects, never for T itself.
    template <class T, class Make>
    static std::shared_ptr<T> shared(Make&& make) {
        if (auto existing = find(typeid(T))) return std::static_pointer_cast<T>(existing);
        std::shared_ptr<T> made = std::forward<Make>(make)();
        return std::static_pointer_cast<T>(keep(typeid(T), std::move(made)));
    }

    // Tests: puts `object` in T's slot (null empties it, so the next request makes a new one).
    template <class T>
    static void replace(std::shared_ptr<T> object) {
        put(typeid(T), std::move(object));
    }
    // Tests: empties every slot.
    static void reset();

private:
    static std::shared_ptr<void> find(std::type_index type);
    // Stores `object` unless the slot was filled meanwhile; returns what the slot holds.
    static std::shared_ptr<void> keep(std::type_index type, std::shared_ptr<void> object);
    static void put(std::type_index type, std::shared_ptr<void> object);
};

} // namespace velmora
