// Saving a list engine's current state around a nested list, for both list engines.
#pragma once

#include <new>

// A saved copy of the state, null when memory is exhausted.
template <class State>
State* list_state_save(const State& current) {
    return new (std::nothrow) State(current);
}

// Restores the saved state and frees it; null restores nothing.
template <class State>
void list_state_restore(State& current, State* saved) {
    if (!saved) return;
    current = *saved;
    delete saved;
}
