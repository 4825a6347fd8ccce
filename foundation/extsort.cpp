#include "foundation/extsort.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/hooks.h"
#include "foundation/screen_services.h"

// Runs as large as the key area allows are sorted in memory and appended, one after the other,
// to a work file of record numbers. At the end of the input the runs are merged k ways through
// a tournament tree, with at least one key per run in the key area: in a single pass when they
// fit, otherwise in passes between the two work files, each pass cutting the number of runs by
// the fan-in.
// A record that sorts after the last one written goes straight to the end of the last run,
// so input in ascending order makes one run and is never merged.

namespace {

struct sort_entry {
    char* key;
    int rec;
};

struct run_span {
    uint64_t start;  // first record number's place in the work file (in record numbers)
    uint64_t count;
};

int key_size = 0;
int slot_size = 0;
int run_capacity = 0;
char* key_area = nullptr;  // run_capacity + 1 slots; during merges shared out among the runs
sort_entry* entries = nullptr;
int entry_count = 0;  // entries of the run in memory
int mem_next = 0;     // next entry sort_next returns from an in-memory result
int next_rec = 0;
char last_key[512];
int last_rec = -1;    // record most recently written to the end of the last run, -1 = none
bool bypass = false;  // records sorting after it go there; off from the first kept entry of a run
sort_fetch_fn fetch_key = nullptr;
sort_compare_fn compare_keys = nullptr;

// Work files: index 0 is "w1", 1 is "w2". The runs are in work[runs_in]; after the merge the
// result is there too.
int work[2] = {-1, -1};
std::string work_name[2];
int runs_in = 0;
bool have_work = false;
std::vector<run_span> runs;
uint64_t result_count = 0;  // record numbers in the result
uint64_t result_read = 0;   // of these, handed out by sort_next
struct {
    int buf[4096];
    size_t have = 0, at = 0;
} result;  // the result file, read in blocks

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

[[noreturn]] void fail_msg(const char* text) {
    fnd_msg_printf("%s", text);
    sort_fail(true);
}

// Entries compare by key, then by record number, so no two are equal.
inline int sort_compare(const char* ka, int ra, const char* kb, int rb) {
    int c = compare_keys(ka, kb);
    if (c) return c;
    return ra < rb ? -1 : ra > rb;
}

char* slot(int i) { return key_area + static_cast<size_t>(i) * slot_size; }

// Buffered sequential writes of record numbers to one work file.
struct rec_writer {
    int fd = -1;
    int n = 0;
    int buf[4096];

    [[noreturn]] static void failed(int e) {
        fnd_msg_printf("sort: error writing new work file (errno=%d)", e);
        sort_fail(true);
    }
    void flush() {
        const char* p = reinterpret_cast<const char*>(buf);
        size_t left = sizeof(int) * static_cast<size_t>(n);
        n = 0;
        while (left) {
            ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failed(w < 0 ? errno : ENOSPC);
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
    void put(int rec) {
        buf[n++] = rec;
        if (n == static_cast<int>(std::size(buf))) flush();
    }
};

rec_writer out;

// Reads one run of the work file in blocks.
struct run_reader {
    uint64_t pos = 0, end = 0;  // in record numbers
    std::vector<int> buf;
    size_t have = 0, at = 0;

    void open(const run_span& r, size_t block) {
        pos = r.start;
        end = r.start + r.count;
        buf.resize(block);
        have = at = 0;
    }
    // The run's next record number; false at its end.
    bool next(int fd, int* rec) {
        if (at == have) {
            if (pos == end) return false;
            size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), end - pos));
            char* p = reinterpret_cast<char*>(buf.data());
            size_t got = 0;
            while (got < want * sizeof(int)) {
                ssize_t r = pread(fd, p + got, want * sizeof(int) - got, static_cast<off_t>(pos * sizeof(int) + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) fail_msg("sort: read error on old work file");
                got += static_cast<size_t>(r);
            }
            pos += want;
            have = want;
            at = 0;
        }
        *rec = buf[at++];
        return true;
    }
};

void create_work() {
    const char* dir = std::getenv("TEMP");
    if (!dir || !*dir) dir = "/tmp";
    for (int i = 0; i < 2; ++i) {
        std::string name = std::string(dir) + (i == 0 ? "/w1XXXXXX" : "/w2XXXXXX");
        int fd = mkstemp(name.data());  // exclusive, owner read and write only
        if (fd <= 0) {
            int e = errno;
            if (fd == 0) {
                close(fd);
                unlink(name.c_str());
            }
            fnd_msg_printf("sort: can't create %s (errno=%d)", name.c_str(), e);
            sort_fail(true);
        }
        work[i] = fd;
        work_name[i] = name;
    }
    have_work = true;
    runs_in = 0;
    out.fd = work[0];
    out.n = 0;
}

// Writes the sorted run in memory after the runs in the work file. (It never continues the
// last run: its entries were kept because they sort before the last record written.)
void write_run(int n) {
    uint64_t start = runs.empty() ? 0 : runs.back().start + runs.back().count;
    runs.push_back({start, static_cast<uint64_t>(n)});
    for (int i = 0; i < n; ++i) {
        sort_check_interrupt();
        out.put(entries[i].rec);
    }
    std::memcpy(last_key, entries[n - 1].key, key_size);
    last_rec = entries[n - 1].rec;
    bypass = true;
}

// A tournament tree of losers over k runs: node 0 holds the winner, nodes 1 to k-1 the losers
// of the matches on the way up. Leaf k stands for a key below every other while the tree is
// built; a finished run stands above every other.
//
// The key area is shared out among the runs, `batch` slots each, and a run's keys are fetched
// a batch at a time. The merge reads the caller's records in key order, all over its storage:
// fetched one at a time, each read would wait for the one before; fetched together, they go on
// at once.
struct tournament {
    int k = 0;
    int batch = 1;
    std::vector<int> node;   // the tree
    std::vector<int> recs;   // run j's fetched records at j * batch
    std::vector<int> at;     // each run's head within them
    std::vector<int> count;  // records fetched in the run's batch, 0 = the run is finished

    const char* key(int j) const { return slot(j * batch + at[j]); }
    int rec(int j) const { return recs[static_cast<size_t>(j) * batch + at[j]]; }
    bool beats(int a, int b) const {
        if (a == k) return true;
        if (b == k) return false;
        if (!count[a]) return false;
        if (!count[b]) return true;
        return sort_compare(key(a), rec(a), key(b), rec(b)) < 0;
    }
    // Plays run s up from its leaf after its head changed.
    void replay(int s) {
        for (int p = (s + k) / 2; p > 0; p /= 2)
            if (beats(node[p], s)) std::swap(node[p], s);
        node[0] = s;
    }
    // Fetches run j's next batch of keys; none left finishes the run.
    void refill(int j, run_reader& r, int fd) {
        int* out_recs = &recs[static_cast<size_t>(j) * batch];
        int n = 0;
        while (n < batch && r.next(fd, &out_recs[n])) ++n;
        for (int i = 0; i < n; ++i)
            if (fetch_key(out_recs[i], slot(j * batch + i)) <= 0) fail_msg("sort: read error on sort file");
        at[j] = 0;
        count[j] = n;
    }
};

// Merges runs[first, first + k) of the work file open as `from` onto the end of the output.
void merge_group(int from, size_t first, int k, std::vector<run_reader>& readers, size_t block) {
    if (k == 1) {  // a run alone is copied as it stands
        run_reader& r = readers[0];
        r.open(runs[first], block);
        for (int rec; r.next(from, &rec);) {
            sort_check_interrupt();
            out.put(rec);
        }
        return;
    }
    tournament t;
    t.k = k;
    t.batch = (run_capacity + 1) / k;
    t.node.assign(static_cast<size_t>(k), k);
    t.recs.assign(static_cast<size_t>(k) * t.batch, -1);
    t.at.assign(static_cast<size_t>(k), 0);
    t.count.assign(static_cast<size_t>(k), 0);
    for (int j = 0; j < k; ++j) {
        readers[j].open(runs[first + j], block);
        t.refill(j, readers[j], from);
    }
    for (int j = k - 1; j >= 0; --j) t.replay(j);
    for (;;) {
        sort_check_interrupt();
        int w = t.node[0];
        if (!t.count[w]) break;
        out.put(t.rec(w));
        if (++t.at[w] == t.count[w]) t.refill(w, readers[w], from);
        t.replay(w);
    }
}

// Merges the runs of one work file into the other, `fan_in` runs at a time.
void merge_pass(int fan_in) {
    int from = work[runs_in], to = 1 - runs_in;
    if (lseek(work[to], 0, SEEK_SET) != 0) fail_msg("sort: can't seek on new work file");
    out.fd = work[to];
    out.n = 0;
    int k_max = std::min<int>(fan_in, static_cast<int>(runs.size()));
    // About a megabyte of read buffers in all, and never less than 64 records a run.
    size_t block = std::clamp<size_t>((size_t(1) << 18) / static_cast<size_t>(k_max), 64, 4096);
    std::vector<run_reader> readers(static_cast<size_t>(k_max));
    std::vector<run_span> merged;
    uint64_t start = 0;
    for (size_t first = 0; first < runs.size(); first += static_cast<size_t>(fan_in)) {
        int k = static_cast<int>(std::min<size_t>(static_cast<size_t>(fan_in), runs.size() - first));
        uint64_t count = 0;
        for (int j = 0; j < k; ++j) count += runs[first + j].count;
        merge_group(from, first, k, readers, block);
        merged.push_back({start, count});
        start += count;
    }
    out.flush();
    runs.swap(merged);
    runs_in = to;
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
    bypass = false;
    entry_count = 0;
    mem_next = 0;

    bool more = true;
    while (more) {
        int n = 0;
        while (n < run_capacity) {
            char* k = slot(n);
            int got = fetch(next_rec, k);
            sort_check_interrupt();
            if (got != key_size) {
                more = false;
                break;
            }
            int rec = next_rec++;
            if (bypass && sort_compare(k, rec, last_key, last_rec) > 0) {
                out.put(rec);  // ascending input goes straight to the end of the last run
                ++runs.back().count;
                std::memcpy(last_key, k, key_size);
                last_rec = rec;
                continue;
            }
            bypass = false;
            entries[n++] = {k, rec};
        }
        entry_count = n;
        if (n == 0) continue;
        std::sort(entries, entries + n, [](const sort_entry& a, const sort_entry& b) {
            return sort_compare(a.key, a.rec, b.key, b.rec) < 0;
        });
        if (!have_work && n == run_capacity) create_work();
        if (have_work) write_run(n);
    }
    if (!have_work) return;  // one run, kept in memory
    entry_count = 0;
    std::free(entries);
    entries = nullptr;
    out.flush();
    // The key area holds one key per run being merged.
    int fan_in = run_capacity + 1;
    while (runs.size() > 1) merge_pass(fan_in);
    std::free(key_area);
    key_area = nullptr;
    result_count = runs.empty() ? 0 : runs[0].count;
    result_read = 0;
    runs.clear();
    close(work[1 - runs_in]);
    work[1 - runs_in] = -1;
    if (lseek(work[runs_in], 0, SEEK_SET) != 0) fail_msg("sort: can't seek to start of sorted file");
    out.fd = -1;
    out.n = 0;
    result.have = result.at = 0;
}

int sort_next() {
    sort_check_interrupt();
    if (have_work) {
        if (result.at == result.have && result_read < result_count) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(std::size(result.buf), result_count - result_read));
            ssize_t got = ::read(work[runs_in], result.buf, want * sizeof(int));
            result.at = 0;
            result.have = got > 0 ? static_cast<size_t>(got) / sizeof(int) : 0;
        }
        if (result.at < result.have) {
            ++result_read;
            return result.buf[result.at++];
        }
        sort_cleanup();
        return -1;
    }
    if (entries && mem_next < entry_count) return entries[mem_next++].rec;
    return -1;
}

void sort_cleanup() {
    if (have_work) {
        for (int i = 0; i < 2; ++i) {
            if (work[i] >= 0) close(work[i]);
            work[i] = -1;
            if (!work_name[i].empty() && unlink(work_name[i].c_str()) != 0)
                fnd_msg_printf("sort: can't remove %s\n", work_name[i].c_str());
            work_name[i].clear();
        }
        have_work = false;
    }
    runs.clear();
    runs.shrink_to_fit();
    out.fd = -1;
    out.n = 0;
    result.have = result.at = 0;
    result_count = result_read = 0;
    bypass = false;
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
