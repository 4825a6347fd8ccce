/*
 * Keeps the macro definitions in a fixed array, found by linear probing from a sum of character
 * codes. Lookups, replacements and removals share find_slot, so they agree on where a name lives.
 * The table owns the definitions: a pointer from sym_find lasts until that name is redefined or
 * removed, or the table is cleared.
 */
#include "tools/tvxmacro/symtab.h"

#include "tools/tvxmacro/report.h"

#include <array>
#include <memory>

namespace {

constexpr size_t table_size = 8192;
constexpr size_t hash_modulus = 8190;

struct slot {
    std::unique_ptr<macro_def> def;
    bool removed = false;  // a removed entry keeps the probe chain going
};

std::array<slot, table_size> table;

size_t start_slot(std::string_view name) {
    size_t sum = 0;
    // Names with the same letters in another order start at the same slot: "ab" and "ba" both give
    // 97 + 98 = 195.
    for (size_t i = 0; i < name.size() && i < 8; ++i) sum += static_cast<unsigned char>(name[i]);
    return sum % hash_modulus;
}

// The slot holding the name, or table_size.
size_t find_slot(std::string_view name) {
    size_t start = start_slot(name);
    for (size_t n = 0; n < table_size; ++n) {
        slot& s = table[(start + n) % table_size];
        // Only a slot that was never used ends the search; a removed one may have later entries of
        // the chain behind it.
        if (!s.def && !s.removed) break;
        if (s.def && s.def->name == name) return (start + n) % table_size;
    }
    return table_size;
}

}  // namespace

const macro_def* sym_find(std::string_view name) {
    size_t i = find_slot(name);
    return i == table_size ? nullptr : table[i].def.get();
}

void sym_define(macro_def def) {
    size_t i = find_slot(def.name);
    if (i == table_size) {
        size_t start = start_slot(def.name);
        // The name is known to be absent, so the first slot without a definition will do, and
        // removed slots are used again.
        for (size_t n = 0; n < table_size && i == table_size; ++n)
            if (!table[(start + n) % table_size].def) i = (start + n) % table_size;
        if (i == table_size) fatal("Symbol table overflow");
    }
    table[i].def = std::make_unique<macro_def>(std::move(def));
    table[i].removed = false;
}

void sym_remove(const std::string& name) {
    size_t i = find_slot(name);
    if (i == table_size) return;
    table[i].def.reset();
    table[i].removed = true;
}

void sym_clear() {
    for (slot& s : table) {
        s.def.reset();
        s.removed = false;
    }
}
