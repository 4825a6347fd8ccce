// The external sort: runs in memory, merges through the two work files, the ascending bypass,
// and clean-up on interrupts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "foundation/extsort.h"
#include "tests/support/support.h"

namespace {

std::vector<std::string> keys;  // the key of each record number
int key_len = 0;
long fetches = 0;
int interrupt_at = -1;     // fetch of this record number raises SIGINT
int refetch_fails_at = -1; // a second fetch of this record number fails

std::vector<int> fetched_once;
std::vector<int> fetch_count;      // fetches of each record number so far
int interrupt_at_fetch[2] = {-1, 0};  // this fetch (record number, 1 = first) raises SIGINT
int limit_at_fetch = 0;            // at this fetch of any record, files stop growing past 4096 bytes

int fetch(int rec, char* key) {
    ++fetches;
    if (rec == interrupt_at) raise(SIGINT);
    if (rec >= 0 && rec < static_cast<int>(fetch_count.size())) {
        int n = ++fetch_count[rec];
        if (rec == interrupt_at_fetch[0] && n == interrupt_at_fetch[1]) raise(SIGINT);
        if (n == limit_at_fetch) {
            struct rlimit lim {};
            lim.rlim_cur = lim.rlim_max = 4096;
            setrlimit(RLIMIT_FSIZE, &lim);
            limit_at_fetch = 0;
        }
    }
    if (rec < 0 || rec >= static_cast<int>(keys.size())) return 0;
    if (rec == refetch_fails_at && fetched_once[rec]++) return 0;
    std::memcpy(key, keys[rec].data(), key_len);
    return key_len;
}

int compare(const char* a, const char* b) { return std::memcmp(a, b, key_len); }

std::string key_of(int v, int len) {
    std::string k(len, ' ');
    std::string digits = std::to_string(v);
    digits.insert(0, 10 - digits.size(), '0');
    std::memcpy(k.data(), digits.data(), std::min<size_t>(10, len));
    return k;
}

volatile sig_atomic_t own_handler_ran = 0;
extern "C" void own_handler(int) { own_handler_ran = 1; }

class extsort : public ::testing::Test {
protected:
    temp_dir tmp;
    scoped_env temp_env{"TEMP", tmp.str().c_str()};
    struct sigaction before {};

    void SetUp() override {
        reset_hooks();
        keys.clear();
        fetches = 0;
        interrupt_at = refetch_fails_at = -1;
        interrupt_at_fetch[0] = -1;
        limit_at_fetch = 0;
        struct sigaction sa {};
        sa.sa_handler = own_handler;
        sigaction(SIGINT, &sa, &before);
        own_handler_ran = 0;
    }
    void TearDown() override {
        sort_cleanup();
        sigaction(SIGINT, &before, nullptr);
    }
    void load(const std::vector<int>& values, int len) {
        key_len = len;
        for (int v : values) keys.push_back(key_of(v, len));
        fetched_once.assign(keys.size(), 0);
        fetch_count.assign(keys.size(), 0);
    }
    std::vector<int> drain() {
        std::vector<int> out;
        for (int r; (r = sort_next()) != -1;) out.push_back(r);
        return out;
    }
    // Record numbers in key order, equal keys by record number.
    std::vector<int> expected() {
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [](int a, int b) { return keys[a] < keys[b]; });
        return order;
    }
    std::vector<std::filesystem::path> work_files() {
        std::vector<std::filesystem::path> out;
        for (auto& e : std::filesystem::directory_iterator(tmp.path())) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool handler_is_own() {
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        return now.sa_handler == own_handler;
    }
};

std::vector<int> shuffled(int n, unsigned seed) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

std::vector<int> descending(int n) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[i] = n - 1 - i;
    return v;
}

// Run capacity decides whether the work files are made: one full run makes them.
TEST_F(extsort, RunCapacityDecidesBetweenMemoryAndWorkFiles) {
    struct row {
        int key_size, expected, records;
        bool files;
    } rows[] = {
        {511, 0, 57, false}, {511, 0, 58, true},  // slots of 512 bytes: 58 per run
        {20, 10, 10, false}, {20, 10, 11, true},  // expected 10: a run of 11
        {32, 0, 937, true},  {32, 0, 936, false}, {31, 0, 500, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key_size << "/" << r.expected << "/" << r.records);
        keys.clear();
        load(shuffled(r.records, r.records), r.key_size);
        sort_file(r.key_size, r.expected, fetch, compare);
        auto files = work_files();
        if (r.files) {
            ASSERT_EQ(files.size(), 2u);
            EXPECT_EQ(files[0].filename().string().substr(0, 2), "w1");
            EXPECT_EQ(files[1].filename().string().substr(0, 2), "w2");
            for (auto& f : files) {
                struct stat st {};
                ASSERT_EQ(stat(f.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u) << "work files are private";
            }
        } else {
            EXPECT_TRUE(files.empty());
        }
        EXPECT_EQ(drain(), expected());
        sort_cleanup();
        EXPECT_TRUE(work_files().empty());
        EXPECT_TRUE(handler_is_own()) << "the previous handlers are back";
    }
}

TEST_F(extsort, KeyOver512BytesIsRefused) {
    load({1}, 513);
    testing::internal::CaptureStderr();
    EXPECT_THROW(sort_file(513, 0, fetch, compare), tidy_up_exit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sort: sort key size is too large"), std::string::npos);
    EXPECT_TRUE(handler_is_own());
}

TEST_F(extsort, ManyRunsMergeIntoOneOrder) {
    load(shuffled(20000, 3), 8);
    sort_file(8, 0, fetch, compare);  // 3750 keys per run: six merges
    EXPECT_EQ(drain(), expected());
    EXPECT_TRUE(work_files().empty()) << "the end of a file-based result cleans up";
}

TEST_F(extsort, EqualKeysComeOutInRecordNumberOrder) {
    std::vector<int> v;
    for (int i = 0; i < 9000; ++i) v.push_back(i % 7 == 0 ? 5 : i % 3);
    load(v, 10);
    sort_file(10, 0, fetch, compare);
    EXPECT_EQ(drain(), expected());
}

TEST_F(extsort, AscendingInputBypassesTheMerges) {
    std::vector<int> v(20000);
    std::iota(v.begin(), v.end(), 0);
    load(v, 32);
    sort_file(32, 0, fetch, compare);
    EXPECT_EQ(fetches, 20001) << "each key fetched once: no merge after the first run";
    EXPECT_EQ(drain(), expected());

    // Ascending again after a scrambled start: appended without further merges.
    keys.clear();
    fetches = 0;
    std::vector<int> w = shuffled(937, 1);
    for (int i = 0; i < 5000; ++i) w.push_back(1000 + i);
    load(w, 32);
    sort_file(32, 0, fetch, compare);
    EXPECT_EQ(fetches, 937 + 5000 + 1);
    EXPECT_EQ(drain(), expected());
}

TEST_F(extsort, EmptyInputGivesNothing) {
    load({}, 8);
    sort_file(8, 0, fetch, compare);
    EXPECT_EQ(sort_next(), -1);
}

TEST_F(extsort, FailedRefetchDuringAMergeEndsTheProgram) {
    load(shuffled(3000, 5), 16);
    refetch_fails_at = 0;
    testing::internal::CaptureStderr();
    EXPECT_THROW(sort_file(16, 0, fetch, compare), tidy_up_exit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sort: read error on sort file"), std::string::npos);
    EXPECT_TRUE(work_files().empty());
}

// A work file that cannot grow (a file size limit, in a child process): the write error ends
// the program and the work files are gone.
TEST_F(extsort, WriteFailureEndsTheProgramAndCleansUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    load(shuffled(20000, 13), 8);
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim {};
            lim.rlim_cur = lim.rlim_max = 4096;
            setrlimit(RLIMIT_FSIZE, &lim);
            try {
                sort_file(8, 0, fetch, compare);
            } catch (const tidy_up_exit& e) {
                std::fprintf(stderr, "tidy_up(%d) files left %zu\n", e.code, work_files().size());
                std::exit(3);
            }
        },
        testing::ExitedWithCode(3), "sort: error writing new work file \\(errno=27\\)\ntidy_up\\(-1\\) files left 0");
}

TEST_F(extsort, InterruptDuringTheSortRemovesTheWorkFiles) {
    for (int at : {10, 2500}) {  // inside the first run, and after the work files exist
        SCOPED_TRACE(at);
        keys.clear();
        load(shuffled(3000, 9), 16);
        interrupt_at = at;
        try {
            sort_file(16, 0, fetch, compare);
            FAIL() << "the interrupt did not end the program";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
        }
        EXPECT_TRUE(work_files().empty());
        EXPECT_TRUE(handler_is_own());
        EXPECT_EQ(own_handler_ran, 0) << "the sort's own handler took the signal";
    }
}

TEST_F(extsort, InterruptWhileReadingTheResultRemovesTheWorkFiles) {
    load(shuffled(3000, 11), 16);
    sort_file(16, 0, fetch, compare);
    ASSERT_EQ(work_files().size(), 2u);
    EXPECT_NE(sort_next(), -1);
    raise(SIGINT);
    EXPECT_THROW(sort_next(), tidy_up_exit);
    EXPECT_TRUE(work_files().empty());
    EXPECT_TRUE(handler_is_own());
}

TEST_F(extsort, SignalAfterTheLastSafePointReachesTheProgramsHandler) {
    load({3, 1, 2}, 8);
    sort_file(8, 0, fetch, compare);
    raise(SIGINT);
    sort_cleanup();
    EXPECT_EQ(own_handler_ran, 1);
}

// Descending input makes full runs that never join. As many runs as the key area has slots
// (the run capacity plus one) merge in one pass: every key is fetched once more. One run more
// needs two passes, the lone last run being copied in the first without its keys.
TEST_F(extsort, RunsThatFitTheKeyAreaMergeInOnePass) {
    struct row {
        int key_size, expected, capacity;
    } rows[] = {{511, 0, 58}, {20, 10, 11}};
    for (const row& r : rows) {
        for (int extra : {0, 1}) {
            int n = (r.capacity + 1) * r.capacity + extra;
            SCOPED_TRACE(testing::Message() << r.key_size << "/" << n);
            keys.clear();
            fetches = 0;
            load(descending(n), r.key_size);
            sort_file(r.key_size, r.expected, fetch, compare);
            EXPECT_EQ(fetches, extra ? 3L * n : 2L * n + 1);
            EXPECT_EQ(drain(), expected());
            EXPECT_TRUE(work_files().empty());
        }
    }
}

// Many more runs than the key area holds keys: passes between the two work files until one
// run is left. Equal keys keep record-number order across runs and passes.
TEST_F(extsort, ManyRunsMergeInPassesAndEqualKeysKeepRecordOrder) {
    struct row {
        int key_size, expected, records, distinct;
        bool passes;  // more than one merge pass
    } rows[] = {
        {511, 0, 10000, 0, true}, {511, 0, 10000, 3, true}, {20, 10, 2000, 0, true},
        {20, 10, 2000, 5, true},  {10, 0, 40000, 7, false}, {10, 0, 40000, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key_size << "/" << r.records << "/" << r.distinct);
        std::vector<int> v = shuffled(r.records, 17);
        if (r.distinct)
            for (int& x : v) x %= r.distinct;
        keys.clear();
        fetches = 0;
        load(v, r.key_size);
        sort_file(r.key_size, r.expected, fetch, compare);
        if (r.passes)
            EXPECT_GT(fetches, 2L * r.records + 1);
        else
            EXPECT_EQ(fetches, 2L * r.records + 1);
        EXPECT_EQ(drain(), expected());
        EXPECT_TRUE(work_files().empty());
    }
}

TEST_F(extsort, InterruptDuringTheMergeRemovesTheWorkFiles) {
    struct row {
        int key_size, records, fetch_no;
    } rows[] = {
        {16, 3000, 2},    // in the single merge pass
        {511, 10000, 2},  // in the first of several passes
        {511, 10000, 3},  // in the last pass
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key_size << "/" << r.fetch_no);
        keys.clear();
        load(shuffled(r.records, 21), r.key_size);
        int rec = r.records / 2;
        interrupt_at_fetch[0] = rec;
        interrupt_at_fetch[1] = r.fetch_no;
        try {
            sort_file(r.key_size, 0, fetch, compare);
            FAIL() << "the interrupt did not end the program";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
        }
        EXPECT_EQ(fetch_count[rec], r.fetch_no) << "the sort stopped at the next safe point";
        EXPECT_TRUE(work_files().empty());
        EXPECT_TRUE(handler_is_own());
        EXPECT_EQ(own_handler_ran, 0);
    }
}

// The merge's output cannot grow (a file size limit set when the merge starts, in a child
// process): the write error ends the program and the work files are gone.
TEST_F(extsort, WriteFailureDuringTheMergeEndsTheProgramAndCleansUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row {
        int key_size, records, fetch_no;
    } rows[] = {
        {8, 20000, 2},    // the single merge pass
        {511, 10000, 2},  // the first of several passes
        {511, 10000, 3},  // the last pass, over a file that already holds a pass's output
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key_size << "/" << r.fetch_no);
        keys.clear();
        load(shuffled(r.records, 13), r.key_size);
        EXPECT_EXIT(
            {
                signal(SIGXFSZ, SIG_IGN);
                limit_at_fetch = r.fetch_no;
                try {
                    sort_file(r.key_size, 0, fetch, compare);
                } catch (const tidy_up_exit& e) {
                    std::fprintf(stderr, "tidy_up(%d) files left %zu\n", e.code, work_files().size());
                    std::exit(3);
                }
            },
            testing::ExitedWithCode(3),
            "sort: error writing new work file \\(errno=27\\)\ntidy_up\\(-1\\) files left 0");
    }
}

}  // namespace
