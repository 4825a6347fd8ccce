#include "records/level_lists.h"

#include <map>

#include "records/audit.h"
#include "engine/prog_ctx.h"
#include "records/scroll.h"

namespace {

std::map<const prog_ctx*, level_lists>& table() {
    static std::map<const prog_ctx*, level_lists> t;
    return t;
}

}  // namespace

level_lists& lists_of_level(prog_ctx* level) {
    if (!level) level = current_level;
    return table()[level];
}

void forget_level_lists(prog_ctx* level) {
    auto it = table().find(level);
    if (it != table().end() && !it->second.scrolls && !it->second.audits && it->second.saves.empty())
        table().erase(it);
}

level_lists* level_with_scroll_head(const scroll_list* list) {
    for (auto& [level, lists] : table())
        if (lists.scrolls == list) return &lists;
    return nullptr;
}

void level_lists_end(prog_ctx* level) {
    auto it = table().find(level);
    if (it == table().end()) return;
    level_lists& lists = it->second;
    while (audit_rec* a = lists.audits) {
        lists.audits = a->next;
        delete a;
    }
    while (lists.scrolls) scroll_free(lists.scrolls);
    table().erase(level);
}
