// A result that holds either a value or an Error, for operations that fail on bad input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kit {

struct Error {
    std::string domain;
    int code = 0;
    std::string message;

    friend bool operator==(const Error&, const Error&) = default;
};

namespace detail {
[[noreturn]] inline void failedExpectedAccess(const Error& error) {
    std::fprintf(stderr, "kit::Expected: value() on an error (%s %d: %s)\n", error.domain.c_str(), error.code,
                 error.message.c_str());
    std::abort();
}
} // namespace detail

// Reading value() of an error is a programming mistake and aborts; check ok() first.
template <class T>
class [[nodiscard]] Expected {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "Expected<Error> is ambiguous");

public:
    Expected(const T& value) : storage_(std::in_place_index<0>, value) {}
    Expected(T&& value) : storage_(std::in_place_index<0>, std::move(value)) {}
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Error> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Expected>)
    Expected(U&& value) : storage_(std::in_place_index<0>, T(std::forward<U>(value))) {}
    Expected(Error error) : storage_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        check();
        return std::get<0>(storage_);
    }
    const T& value() const& {
        check();
        return std::get<0>(storage_);
    }
    T&& value() && {
        check();
        return std::get<0>(std::move(storage_));
    }
    T valueOr(T fallback) const& { return ok() ? std::get<0>(storage_) : std::move(fallback); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The error; an empty Error when this holds a value.
    const Error& error() const {
        static const Error none;
        return ok() ? none : std::get<1>(storage_);
    }

private:
    void check() const {
        if (!ok()) detail::failedExpectedAccess(std::get<1>(storage_));
    }

    std::variant<T, Error> storage_;
};

// Success without a value: `return {};` for success, `return kit::Error{...};` for failure.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

} // namespace kit
