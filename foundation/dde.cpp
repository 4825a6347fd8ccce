// The DDE conversation table. The platform has no DDE peers: the instance starts, but no
// server ever answers a connect.
#include "foundation/dde.h"

#include <cstring>
#include <string>

namespace {

constexpr int SLOTS = 100;
constexpr int NO_CONVERSATION = 0x400A;  // the library's "no conversation established"

// The entry at index i stands for conversation i + 1, so that 0 is free to mean failure. The level
// is compared by address only and never read through.
struct slot {
    bool used = false;
    const void* level = nullptr;
};
slot table[SLOTS];
bool instance = false;
int last_error = 0;
const void* current_level = nullptr;

std::string text_of(const char* text, int length) {
    if (!text) return "";
    // A positive length is an upper limit, since a NUL before it still ends the text; any other
    // length reads up to the NUL.
    size_t n = length > 0 ? strnlen(text, size_t(length)) : std::strlen(text);
    std::string s(text, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The entry of a conversation number in use by the current level, or null.
slot* own(int conversation) {
    if (conversation < 1 || conversation > SLOTS) return nullptr;
    slot& s = table[conversation - 1];
    // A conversation of another level is treated like one that does not exist, so a level cannot
    // use or end it.
    return s.used && s.level == current_level ? &s : nullptr;
}

// Stops the instance once the last entry is free. The last error is kept, so it can still be asked
// for afterwards.
void release_when_idle() {
    for (const slot& s : table)
        if (s.used) return;
    instance = false;
}

}  // namespace

void dde_set_level(const void* level) { current_level = level; }

int dde_initiate(const char* service, int service_length, const char* topic, int topic_length) {
    int free_slot = -1;
    for (int i = 0; i < SLOTS && free_slot < 0; ++i)
        if (!table[i].used) free_slot = i;
    // With the table full the call fails before the instance starts and leaves the last error as
    // it was.
    if (free_slot < 0) return 0;
    instance = true;
    std::string s = text_of(service, service_length), t = text_of(topic, topic_length);
    if (s.size() > 99) s.resize(99);
    if (t.size() > 99) t.resize(99);
    // A blank service or topic also fails without setting an error, but by now the instance has
    // been started.
    if (s.empty() || t.empty()) return 0;
    // Connect: no server answers.
    last_error = NO_CONVERSATION;
    return 0;
}

int dde_execute(int conversation, const char*, int) {
    if (!own(conversation)) return 0;
    last_error = NO_CONVERSATION;
    return 0;
}

int dde_poke(int conversation, const char*, int, const char*, int) {
    if (!own(conversation)) return 0;
    last_error = NO_CONVERSATION;
    return 0;
}

int dde_request(int conversation, const char*, int, char*, int) {
    if (!own(conversation)) return 0;
    last_error = NO_CONVERSATION;
    return 0;
}

void dde_terminate(int conversation) {
    slot* s = own(conversation);
    if (!s) return;
    *s = slot{};
    release_when_idle();
}

void dde_terminate_level() {
    // Entries of other levels stay, and the instance then stays up with them.
    for (slot& s : table)
        if (s.used && s.level == current_level) s = slot{};
    release_when_idle();
}

int dde_last_error() { return instance || last_error ? last_error : 0; }
