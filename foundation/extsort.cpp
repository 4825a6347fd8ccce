#include "foundation/extsort.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "foundation/hooks.h"
#include "foundation/screen_services.h"

namespace {

struct sort_entry {
    char* key;
    int rec;
};

int key_size = 0;
int slot_size = 0;
int run_capacity = 0;
char* key_area = nullptr;        // run_capacity + 1 slots; the last one holds the old file's key
sort_entry* entries = nullptr;
int entry_count = 0;             // entries of the run in memory
int mem_next = 0;                // next entry sort_next returns from an in-memory result
int next_rec = 0;
char last_key[512];
int last_rec = -1;               // record most recently written to the result, -1 = none
sort_fetch_fn fetch_key = nullptr;
sort_compare_fn compare_keys = nullptr;

// Work files: index 0 is "w1", 1 is "w2"; `written` is the one written last (the result).
FILE* work[2] = {nullptr, nullptr};
std::string work_name[2];
int written = 1;
bool have_work = false;

volatile sig_atomic_t pending_signal = 0;
struct sigaction old_int, old_term;
bool handlers_set = false;

extern "C" void sort_on_signal(int sig) { pending_signal = sig; }

void install_handlers() {
    if (handlers_set) return;
    struct sigaction sa {};
    sa.sa_handler = sort_on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old_int);
    sigaction(SIGTERM, &sa, &old_term);
    handlers_set = true;
}

[[noreturn]] void sort_fail(bool cleanup) {
    if (cleanup) sort_cleanup();
    tidy_up(-1);
}

// Entries compare by key, then by record number, so no two are equal.
int sort_compare(const char* ka, int ra, const char* kb, int rb) {
    int c = compare_keys(ka, kb);
    if (c) return c;
    return ra < rb ? -1 : ra > rb;
}

[[noreturn]] void write_failed() {
    fnd_msg_printf("sort: error writing new work file (errno=%d)", errno);
    sort_fail(true);
}

// The files are buffered: a failed write may also show when the buffer is flushed.
void write_rec(int rec) {
    if (std::fwrite(&rec, sizeof rec, 1, work[written]) != 1) write_failed();
}

void flush_written() {
    if (std::fflush(work[written]) != 0) write_failed();
}

void create_work() {
    const char* dir = std::getenv("TEMP");
    if (!dir || !*dir) dir = "/tmp";
    for (int i = 0; i < 2; ++i) {
        std::string name = std::string(dir) + (i == 0 ? "/w1XXXXXX" : "/w2XXXXXX");
        int fd = mkstemp(name.data());  // exclusive, owner read and write only
        FILE* f = fd > 0 ? fdopen(fd, "w+b") : nullptr;
        if (!f) {
            int e = errno;
            if (fd > 0) {
                close(fd);
                unlink(name.c_str());
            }
            fnd_msg_printf("sort: can't create %s (errno=%d)", name.c_str(), e);
            sort_fail(true);
        }
        work[i] = f;
        work_name[i] = name;
    }
    have_work = true;
    written = 1;
}

// Reads the old file's next record number and fetches its key; false at its end.
bool read_old(FILE* old, int* rec, char* key) {
    size_t got = std::fread(rec, sizeof *rec, 1, old);
    if (got != 1) {
        if (std::ferror(old)) {
            fnd_msg_printf("sort: read error on old work file");
            sort_fail(true);
        }
        return false;
    }
    if (fetch_key(*rec, key) <= 0) {
        fnd_msg_printf("sort: read error on sort file");
        sort_fail(true);
    }
    return true;
}

void merge_pass(int n) {
    flush_written();
    int old_i = written;
    written = 1 - written;
    FILE* old = work[old_i];
    if (std::fseek(old, 0, SEEK_SET) != 0) {
        fnd_msg_printf("sort: can't seek on old work file");
        sort_fail(true);
    }
    if (std::fseek(work[written], 0, SEEK_SET) != 0) {
        fnd_msg_printf("sort: can't seek on new work file");
        sort_fail(true);
    }
    char* old_key = key_area + static_cast<size_t>(run_capacity) * slot_size;
    int old_rec = -1;
    bool have_old = read_old(old, &old_rec, old_key);
    int i = 0;
    const char* lk = nullptr;
    int lr = -1;
    while (have_old || i < n) {
        sort_check_interrupt();
        if (!have_old || (i < n && sort_compare(entries[i].key, entries[i].rec, old_key, old_rec) < 0)) {
            write_rec(entries[i].rec);
            lk = entries[i].key;
            lr = entries[i].rec;
            ++i;
        } else {
            write_rec(old_rec);
            std::memcpy(last_key, old_key, key_size);
            lk = last_key;
            lr = old_rec;
            have_old = read_old(old, &old_rec, old_key);
        }
    }
    if (lk != last_key) std::memcpy(last_key, lk, key_size);
    last_rec = lr;
}

}  // namespace

void sort_check_interrupt() {
    if (!pending_signal) return;
    pending_signal = 0;
    sort_cleanup();
    tidy_up(-1);
}

void sort_file(int ksize, int expected, sort_fetch_fn fetch, sort_compare_fn compare) {
    sort_cleanup();  // what an earlier sort left behind
    install_handlers();
    key_size = ksize;
    slot_size = ksize + (ksize & 1);
    if (slot_size > 512 || ksize < 0) {
        fnd_msg_printf("sort: sort key size is too large");
        sort_fail(true);
    }
    if (slot_size == 0) slot_size = 2;
    run_capacity = 30000 / slot_size;
    if (expected > 0 && expected < run_capacity) run_capacity = expected + 1;
    std::free(key_area);
    std::free(entries);
    key_area = static_cast<char*>(std::malloc(static_cast<size_t>(run_capacity + 1) * slot_size));
    entries = static_cast<sort_entry*>(std::malloc(sizeof(sort_entry) * run_capacity));
    if (!key_area || !entries) {
        fnd_msg_printf("sort: can't allocate memory");
        sort_fail(true);
    }
    fetch_key = fetch;
    compare_keys = compare;
    next_rec = 0;
    last_rec = -1;
    entry_count = 0;
    mem_next = 0;

    bool more = true;
    while (more) {
        int n = 0;
        while (n < run_capacity) {
            char* k = key_area + static_cast<size_t>(n) * slot_size;
            int got = fetch(next_rec, k);
            sort_check_interrupt();
            if (got != key_size) {
                more = false;
                break;
            }
            int rec = next_rec++;
            if (last_rec != -1 && sort_compare(k, rec, last_key, last_rec) > 0) {
                write_rec(rec);  // ascending input goes straight to the result
                std::memcpy(last_key, k, key_size);
                last_rec = rec;
                continue;
            }
            last_rec = -1;
            entries[n++] = {k, rec};
        }
        entry_count = n;
        if (n == 0) continue;
        std::sort(entries, entries + n, [](const sort_entry& a, const sort_entry& b) {
            return sort_compare(a.key, a.rec, b.key, b.rec) < 0;
        });
        if (!have_work && n == run_capacity) create_work();
        if (have_work) merge_pass(n);
    }
    if (!have_work) return;  // one run, kept in memory
    std::free(key_area);
    std::free(entries);
    key_area = nullptr;
    entries = nullptr;
    entry_count = 0;
    FILE* old = work[1 - written];
    std::fclose(old);
    work[1 - written] = nullptr;
    flush_written();
    if (std::fseek(work[written], 0, SEEK_SET) != 0) {
        fnd_msg_printf("sort: can't seek to start of sorted file");
        sort_fail(true);
    }
}

int sort_next() {
    sort_check_interrupt();
    if (have_work) {
        int rec;
        if (work[written] && std::fread(&rec, sizeof rec, 1, work[written]) == 1) return rec;
        sort_cleanup();
        return -1;
    }
    if (entries && mem_next < entry_count) return entries[mem_next++].rec;
    return -1;
}

void sort_cleanup() {
    if (have_work) {
        for (int i = 0; i < 2; ++i) {
            if (work[i]) std::fclose(work[i]);
            work[i] = nullptr;
            if (!work_name[i].empty() && unlink(work_name[i].c_str()) != 0)
                fnd_msg_printf("sort: can't remove %s\n", work_name[i].c_str());
            work_name[i].clear();
        }
        have_work = false;
    }
    std::free(key_area);
    std::free(entries);
    key_area = nullptr;
    entries = nullptr;
    entry_count = mem_next = 0;
    if (handlers_set) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGTERM, &old_term, nullptr);
        handlers_set = false;
        // A signal that arrived after the last safe point goes to the program's own handler.
        int sig = pending_signal;
        pending_signal = 0;
        if (sig) raise(sig);
    }
}
