// A field of an edit request with three states: absent (keep the stored value), cleared
// (JSON null), or set to a value.
#pragma once

#include <utility>

namespace orvane {

template <typename T>
struct Clearable {
    enum class State { absent, cleared, set };

    State state = State::absent;
    T value{};  // meaningful only when set

    static Clearable absent() { return {}; }
    static Clearable cleared() { return Clearable{State::cleared, T{}}; }
    static Clearable set_to(T value) { return Clearable{State::set, std::move(value)}; }

    bool is_absent() const { return state == State::absent; }
    bool is_cleared() const { return state == State::cleared; }
    bool is_set() const { return state == State::set; }

    bool operator==(const Clearable&) const = default;
};

}  // namespace orvane
