/*
 * Carries either a result or an error as a return value. fail and unexpected wrap an error in
 * Unexpected, a type of its own that selects the failing constructor, so a function can return a
 * value or an error directly. Test the object before reading value or error.
 */
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tessik {

// An error is a value with a text description; it never crosses a module
// boundary as an exception.
struct Error {
    std::string message;
};

template <class E>
struct Unexpected {
    E value;
};

inline Unexpected<Error> fail(std::string message) { return {Error{std::move(message)}}; }

template <class E>
Unexpected<E> unexpected(E value) {
    return {std::move(value)};
}

// A small stand-in for std::expected, which our C++20 toolchain lacks.
template <class T, class E = Error>
class [[nodiscard]] Expected {
public:
    // Chosen by index, not by type, so T and E may be the same type.
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <class U>
    Expected(Unexpected<U> error) : m_state(std::in_place_index<1>, E(std::move(error.value))) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Where asserts are compiled out, std::get still throws std::bad_variant_access in the wrong
    // state.
    T& value() & { assert(has_value()); return std::get<0>(m_state); }
    const T& value() const& { assert(has_value()); return std::get<0>(m_state); }
    // On a temporary the value can be moved out instead of copied.
    T&& value() && { assert(has_value()); return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { assert(!has_value()); return std::get<1>(m_state); }

    T value_or(T fallback) const { return has_value() ? value() : std::move(fallback); }

private:
    std::variant<T, E> m_state;
};

// Success has no value to hold, so a flag tells the state, and return {} means success. E must be
// default-constructible for m_error.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    template <class U>
    Expected(Unexpected<U> error) : m_error(E(std::move(error.value))), m_failed(true) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const E& error() const { assert(m_failed); return m_error; }

private:
    E m_error{};
    bool m_failed = false;
};

using Status = Expected<void>;

}  // namespace tessik
