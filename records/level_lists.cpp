#include "records/level_lists.h"

#include <map>

#include "records/audit.h"
#include "records/engine_services.h"
#include "records/scroll.h"

namespace {

std::map<const rec_level*, level_lists>& table() {
    static std::map<const rec_level*, level_lists> t;
    return t;
}

}  // namespace

level_lists& lists_of_level(rec_level* level) {
    if (!level) level = engine_calls.current_level();
    return table()[level];
}

void forget_level_lists(rec_level* level) {
    auto it = table().find(level);
    if (it != table().end() && !it->second.scrolls && !it->second.audits && it->second.saves.empty())
        table().erase(it);
}

level_lists* level_with_scroll_head(const scroll_list* list) {
    for (auto& [level, lists] : table())
        if (lists.scrolls == list) return &lists;
    return nullptr;
}

void level_lists_end(rec_level* level) {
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
