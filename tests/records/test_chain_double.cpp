// The test program's interpreter: chains are functions registered by the tests, run in place of
// the engine's run_ops. A chain nobody registered fails as a program without an interpreter would.
#include <deque>
#include <map>
#include <string>

#include "chains.h"
#include "foundation/value.h"

std::vector<std::string> chain_log;

namespace {

std::map<uint32_t, chain_fn>& chains() {
    static std::map<uint32_t, chain_fn> m;
    return m;
}

// Texts pushed by address must outlive the chain.
std::deque<std::string>& pushed_texts() {
    static std::deque<std::string> v;
    return v;
}

}  // namespace

void chain_define(uint32_t chain, chain_fn fn) { chains()[chain] = std::move(fn); }

void chains_clear() {
    chains().clear();
    chain_log.clear();
    pushed_texts().clear();
}

void chain_push_text(const std::string& text) {
    pushed_texts().push_back(text);
    const std::string& kept = pushed_texts().back();
    expr_push(kept.data(), static_cast<uint16_t>(kept.size()), 'A');
}

void chain_push_number(double value) { expr_push_double(&value, FLD_STACK_NUMBER); }

int chain_run_ops(uint32_t chain) {
    auto it = chains().find(chain);
    return it == chains().end() ? -1 : it->second();
}
