// Run statistics: records appended to one text file, fields separated by '|'. The file is
// created readable by its owner only, and the values of environment entries that may hold a
// password are masked.
#include "engine/run_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/bigendian.h"
#include "engine/prog_ctx.h"
#include "format/op_layout.h"
#include "foundation/date.h"
#include "platform/fd/unique_fd.h"
#include "foundation/user.h"
#include "records/obj_close.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "screen/state.h"

extern char** environ;

namespace {

std::string stats_file;
int stats_level = 0;  // -1: summary mode

// Start times of the levels' tables, by table context.
struct start_record {
    const prog_ctx* table;
    uint32_t start;
};
start_record starts[64];
int start_count = 0;

void append(const std::string& record) {
    unique_fd file(open(stats_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!file) return;
    const char* p = record.data();
    size_t n = record.size();
    while (n > 0) {
        ssize_t w = write(file.get(), p, n);
        if (w <= 0) break;
        p += w;
        n -= size_t(w);
    }
}

std::string date_text(uint32_t seconds) {
    char out[32];
    int n = fmt_date_default(out, double(seconds / 86400 + 25567), 'D');
    return std::string(out, n > 0 && n < 32 ? size_t(n) : 0);
}

std::string time_text(uint32_t seconds) {
    char out[32];
    int n = fmt_date_default(out, double(seconds % 86400), 'T');
    return std::string(out, n > 0 && n < 32 ? size_t(n) : 0);
}

std::string kind_letter(const prog_ctx* t) {
    uint16_t f = get_u16(t->ops + OPH_FLAGS);
    if (!(f & OPF_ORIGIN)) return "U";
    return (f & OPF_OFFICIAL) ? "S" : "C";
}

// user|cwd|P or L|B or I|kind|path
std::string common(const prog_ctx* t) {
    std::string s = login_name;
    s += "|";
    s += cur_prog ? cur_prog->cwd : "";
    s += "|";
    s += (cur_prog && !cur_prog->next) ? "P" : "L";
    s += batch_mode ? "|B|" : "|I|";
    s += kind_letter(t);
    s += "|";
    s += t->table_path;
    return s;
}

std::string pid_field() { return std::to_string(getpid()) + "|"; }

uint32_t start_of(const prog_ctx* t) {
    for (int i = 0; i < start_count; ++i)
        if (starts[i].table == t) return starts[i].start;
    return time_now_local();
}

void forget_start(const prog_ctx* t) {
    for (int i = 0; i < start_count; ++i) {
        if (starts[i].table == t) {
            starts[i] = starts[--start_count];
            return;
        }
    }
}

std::string arguments() {
    std::string s;
    if (!cur_prog || cur_prog->next) return s;
    s += "|" + std::to_string(cur_prog->argc) + "|";
    for (int i = 1; i <= cur_prog->argc && cur_prog->argv && cur_prog->argv[i]; ++i) {
        if (s.size() + std::strlen(cur_prog->argv[i]) + 1 > 1900) break;
        s += cur_prog->argv[i];
        s += "|";
    }
    return s;
}

// A value that may hold a password is written masked.
bool secret_name(const std::string& name) {
    std::string upper;
    for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
    return upper == "TVXDATABASE" || upper.find("PASSWORD") != std::string::npos;
}

}  // namespace

void stats_init() {
    const char* f = std::getenv("TVXRUNSTATS");
    if (f && *f) {
        stats_file = f;
        const char* l = std::getenv("TVXRUNSTATSLEVEL");
        stats_level = l ? std::atoi(l) : 0;
    } else if ((f = std::getenv("TVXCPUSTATS")) && *f) {
        stats_file = f;
        stats_level = -1;
    }
}

bool stats_on() { return !stats_file.empty(); }

void stats_start() {
    if (!stats_on() || !current_level || !current_level->ops) return;
    uint32_t now = time_now_local();
    forget_start(current_level);
    if (start_count < 64) starts[start_count++] = {current_level, now};
    if (stats_level < 0) return;
    append(pid_field() + "S|" + common(current_level) + "|" + date_text(now) + "|" + time_text(now) + "\n");
}

void stats_end() {
    prog_ctx* t = current_level;
    if (!stats_on() || !t || !t->ops) return;
    uint32_t totals[6] = {};
    for (uint32_t o = get_be24(t->ops + OPH_OBJECTS); o; o = get_be24(t->ops + o + OBJ_NEXT)) {
        const unsigned char* obj = t->ops + o;
        obj_info* info = obj_state(obj);
        if (!info) continue;
        uint32_t c[6] = {info->gets, info->reads, info->starts, info->writes, info->updates, info->deletes};
        bool any = false;
        for (int i = 0; i < 6; ++i) totals[i] += c[i], any = any || c[i];
        if (stats_level >= 1 && any) {
            std::string r = pid_field() + "1|" + reinterpret_cast<const char*>(t->ops + get_be24(obj + OBJ_NAME));
            for (uint32_t v : c) r += "|" + std::to_string(v);
            append(r + "\n");
        }
    }
    if (stats_level >= 2 && t->screens) {
        for (uint32_t p = get_be24(t->ops + OPH_PROCS); p; p = get_be24(t->ops + p + PROC_NEXT)) {
            const uint32_t* c = screen_counters(t, get_u16(t->ops + p + PROC_NUMBER));
            if (!c) continue;
            const char* name = reinterpret_cast<const char*>(t->ops + get_be24(t->ops + p + PROC_NAME));
            if (!c[STAT_ENTERED] || !name[0] || name[0] == '~') continue;
            std::string r = pid_field() + "2|" + name;
            for (int i : {STAT_ENTERED, STAT_GETS, STAT_READS, STAT_STARTS, STAT_INSERTS, STAT_REWRITES, STAT_DELETES})
                r += "|" + std::to_string(c[i]);
            append(r + "\n");
        }
    }
    if (stats_level >= 3) {
        for (char** e = environ; e && *e; ++e) {
            std::string entry = *e;
            size_t eq = entry.find('=');
            if (eq == std::string::npos) continue;
            std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
            if (secret_name(name)) value = "********";
            std::string r = pid_field() + "3|" + name + "|" + value;
            if (r.size() > 2047) r.resize(2047);
            append(r + "\n");
        }
    }
    uint32_t now = time_now_local();
    std::string tot = "|" + std::to_string(totals[0]) + "|" + std::to_string(totals[1]) + "|" + std::to_string(totals[2]) +
                      "|" + std::to_string(totals[3]) + "|" + std::to_string(totals[4]) + "|" + std::to_string(totals[5]);
    if (stats_level >= 0) {
        append(pid_field() + "E|" + common(t) + "|" + date_text(now) + "|" + time_text(now) + "|0|0" + tot + arguments() +
               "\n");
    } else {
        uint32_t start = start_of(t);
        append(common(t) + "|" + date_text(start) + "|" + time_text(start) + "|0|0|0|" + std::to_string(totals[0]) + "|" +
               std::to_string(totals[3]) + "|" + std::to_string(totals[4]) + "|" + std::to_string(totals[5]) +
               "||||||||||||||" + arguments() + "\n");
    }
    forget_start(t);
}

void stats_all_levels() {
    if (!stats_on() || !cur_prog) return;
    free_level_selects();
    close_all_objects(1);
    prog_ctx* level = cur_prog;
    if (stats_level >= 0) {
        for (prog_ctx* t = level->tables; t; t = t->next_table) {
            if (t == level) continue;
            set_level(t);
            stats_start();
            stats_end();
        }
    }
    set_level(level);
    stats_end();
}
