#include "records/level_lists.h"

#include <map>

#include "records/prog_ctx_pending.h"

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
    if (it != table().end() && !it->second.scrolls && !it->second.audits) table().erase(it);
}
