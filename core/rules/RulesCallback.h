#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// Optional callbacks of the rules: any callable, or nullptr for none. Callables are taken by
// template so the search's hot path neither allocates nor calls through a type-erased wrapper.
namespace velmora::RulesCallback {

// A nullptr argument: known at compile time to be no callback.
template <class F> inline constexpr bool isNone = std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t>;

template <class F> constexpr bool isGiven(const F& callback) {
    using Plain = std::remove_cvref_t<F>;
    if constexpr (std::is_same_v<Plain, std::nullptr_t>) {
        return false;
    } else if constexpr (std::is_pointer_v<Plain> || std::is_constructible_v<bool, const Plain&>) {
        return static_cast<bool>(callback); // function pointers and empty std::function
    } else {
        return true;
    }
}

template <class F, class... Args> constexpr void callIfGiven(F& callback, Args&&... args) {
    if constexpr (!isNone<F>) {
        if (isGiven(callback)) callback(std::forward<Args>(args)...);
    }
}

} // namespace velmora::RulesCallback
