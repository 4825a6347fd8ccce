#include "foundation/catalogue.h"

#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/line_reader.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

static msg_entry* program_table = nullptr;
static int program_count = 0;

static int language_mode = -1;  // -1 not decided yet, 0 off, 1 on
static std::string language_dir;

static std::map<int, std::string> unknown_texts;  // "%d: No Text!" texts handed out

void msg_set_program_table(msg_entry* entries, int count) {
    program_table = entries;
    program_count = count;
}

static msg_entry* find_entry(msg_entry* table, int count, int number) {
    for (int i = 0; i < count; ++i)
        if (table[i].number == number) return &table[i];
    return nullptr;
}

static bool has_text(const msg_entry* e) { return e->loaded && *e->loaded; }

// Only texts read from a file are owned by the catalogue; defaults point at the built-in text.
static void set_loaded(msg_entry* e, char* text) {
    if (e->loaded && e->loaded != e->text) std::free(const_cast<char*>(e->loaded));
    e->loaded = text ? text : e->text;
}

static void decide_language() {
    if (language_mode >= 0) return;
    const char* lang = std::getenv("TVXLANGUAGE");
    if (lang && *lang) {
        install_root_once();
        language_dir = std::string(tvx_net_root()) + "nls/" + lang + "/";
        language_mode = 1;
    } else {
        language_mode = 0;
    }
}

const char* msg_text(int number) {
    decide_language();
    if (number <= 0) return "";
    msg_entry* e = number >= 10000 ? find_entry(program_table, program_count, number)
                                   : find_entry(msg_shared_table, msg_shared_count, number);
    if (!e) {
        auto it = unknown_texts.find(number);
        if (it == unknown_texts.end())
            it = unknown_texts.emplace(number, std::to_string(number) + ": No Text!").first;
        return it->second.c_str();
    }
    if (e->loaded) return e->loaded;
    if (language_mode == 1) load_msg_block(number);
    if (!e->loaded) e->loaded = e->text;
    return e->loaded;
}

void msg_load_block_std(int number) {
    if (number >= 10000)
        load_msg_file(number, program_table, program_count);
    else
        load_msg_file(number, msg_shared_table, msg_shared_count);
}

int64_t msg_line_number(const char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    int64_t n = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        if (++digits > 10) return -1;
        n = n * 10 + (*p++ - '0');
    }
    return digits ? n : -1;
}

char* msg_line_text(const char* line) {
    const char* p = std::strchr(line, '"');
    if (!p) return nullptr;
    std::string text;
    for (++p; *p; ++p) {
        if (*p == '"') {
            if (text.empty()) return nullptr;
            char* out = static_cast<char*>(std::malloc(text.size() + 1));
            if (out) std::memcpy(out, text.c_str(), text.size() + 1);
            return out;
        }
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
        text.push_back(*p);
    }
    return nullptr;  // no closing quote
}

void load_msg_file(int number, msg_entry* table, int count) {
    msg_entry* target = find_entry(table, count, number);
    if (!target || has_text(target)) return;
    decide_language();
    if (language_mode != 1) return;
    std::string path = language_dir + std::to_string(number / 1000) + "999.txt";
    line_reader in(path.c_str(), 511);
    if (!in.ok()) return;
    bool found = false;
    std::string line;
    while (in.next(line)) {
        int64_t n = msg_line_number(line.c_str());
        if (n < 0) continue;
        if (!found) {
            if (n != number) continue;
            set_loaded(target, msg_line_text(line.c_str()));
            found = true;
            continue;
        }
        if (n > INT32_MAX) continue;
        msg_entry* e = find_entry(table, count, static_cast<int>(n));
        if (e && !has_text(e)) set_loaded(e, msg_line_text(line.c_str()));
    }
    if (!found) set_loaded(target, nullptr);
}

void msg_catalogue_reset() {
    for (int i = 0; i < msg_shared_count; ++i) {
        set_loaded(&msg_shared_table[i], nullptr);
        msg_shared_table[i].loaded = nullptr;
    }
    for (int i = 0; i < program_count; ++i) {
        set_loaded(&program_table[i], nullptr);
        program_table[i].loaded = nullptr;
    }
    language_mode = -1;
    language_dir.clear();
}
