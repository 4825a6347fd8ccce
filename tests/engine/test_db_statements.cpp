// Database statements compiled by the real tvxcompile and run by the real tvxrun -b on SQLite and
// on a private PostgreSQL server: the bank book sample, two programs after one lock or one
// serial number, and many programs posting transactions at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/engine/engine_run.h"
#include "tests/files/dict_support.h"
#include "tests/support/db_site.h"
#include "tests/support/dict_layout.h"
#include "tests/support/pg_server.h"
#include "tests/support/support.h"
#include "tests/support/wait_until.h"
#include "tests/support/argv.h"

namespace fs = std::filesystem;

namespace {

std::string database_name(const char* base, db_engine engine) {
    return std::string(base) + (engine == db_engine::postgres ? "_pg" : "_lite");
}

// A tvxrun -b started in the background with its output in a file of the work folder.
class background_run {
public:
    background_run(engine_root& root, const std::string& program, const std::vector<std::string>& args,
                   const std::string& output)
        : out_(root.dir() + "/" + output) {
        std::string top = fs::path(root.dir()).parent_path().string() + "/root";
        std::vector<std::string> words{top + "/bin/tvxrun", "-b", program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv = argv_of(words);
        pid_ = fork();
        if (pid_ == 0) {
            int fd = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || chdir(root.dir().c_str()) != 0) _exit(127);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("TALVEX", top.c_str(), 1);
            setenv("TVXPATH", "", 1);
            execv(words[0].c_str(), argv.data());
            _exit(127);
        }
    }
    ~background_run() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Waits at most `seconds` for the program to end: true with its exit status when it did;
    // otherwise it is killed.
    bool wait(int seconds, int* status) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int st = 0;
        pid_t done = 0;
        while ((done = waitpid(pid_, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            reaped_ = true;
            return false;
        }
        reaped_ = true;
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
    }
    std::string output() const { return read_file(out_); }
    pid_t pid() const { return pid_; }

private:
    std::string out_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Waits at most `seconds` for a path to appear.
bool appears(const std::string& path, int seconds) {
    return wait_until([&] { return fs::exists(path); }, seconds, std::chrono::milliseconds(5));
}

std::string program_source(const char* name) { return std::string(TVX_TEST_DATA) + "/programs/db/" + name; }

class db_statements : public ::testing::TestWithParam<db_engine> {
protected:
    // Makes the test's database on its engine (base_pg on PostgreSQL, base_lite on SQLite) and
    // names it to the programs: whether it can be used.
    bool database_ready(const char* base) {
        site_.emplace(GetParam(), database_name(base, GetParam()));
        return site_->ready(GetParam());
    }

private:
    std::optional<db_site> site_;
};

// Compiles a program into the root; its name without ".spl".
std::string compiled(engine_root& root, const std::string& source) {
    std::string name = root.copy_program(source);
    EXPECT_EQ(root.compile(name), 0) << read_file(root.dir() + "/" + name.substr(0, name.size() - 4) + ".err");
    return name.substr(0, name.size() - 4);
}

const std::vector<std::string> bank_book_results = {
    "accounts opened",
    "account 5 is already there",
    "key 3: Carl Gauss                  75.25",
    "first of SOUT: 2 Blaise Pascal",
    "forward 1",
    "forward 2",
    "forward 3",
    "forward 4",
    "forward 5",
    "backward 5",
    "backward 4",
    "backward 3",
    "backward 2",
    "backward 1",
    "ledger of 1: 2 rows        25.00",
    "updated 5:        20.00",
    "account 5 deleted",
    "restored: 1 Ada Lovelace",
    "popped name: 3 Blaise Pascal",
    "account 9 was rolled back",
    "balance of 1 after the roll-back:       125.00",
    "committed: Sophie Germain",
    "branch EAST 2         960.00",
    "branch NORT 2         200.25",
    "branch SOUT 1         200.00",
    "order 4      15.00",
    "order 2       7.50",
    "done",
};

std::string root_of(engine_root& root) { return fs::path(root.dir()).parent_path().string() + "/root"; }

// The bank's tables in the data dictionary: accounts with a second key by branch, and the
// ledger with a second key by account.
dict_content bank_dictionary() {
    const uint16_t no6 = fld_number_size(FLD_BINARY, 6, 0, false), no8 = fld_number_size(FLD_BINARY, 8, 0, false),
                   money = fld_number_size(FLD_BINARY, 9, 2, true);
    dict_content c;
    c.fields = {{"acct_no", 1, no6, -1, 'N', 1, ""},      {"acct_name", 2, 20, -1, 'A', 1, ""},
                {"acct_branch", 3, 4, -1, 'A', 1, ""},    {"balance", 4, money, -1, 'N', 1, ""},
                {"led_no", 5, no8, -1, 'N', 1, ""},       {"led_acct", 6, no6, -1, 'N', 1, ""},
                {"led_amount", 7, money, -1, 'N', 1, ""}};
    int accounts = lay_out_members(c, 1, {1, 2, 3, 4}), ledger = lay_out_members(c, 2, {5, 6, 7});
    c.objects = {{"accounts", 1, accounts, "bank_accounts", 'I'}, {"ledger", 2, ledger, "bank_ledger", 'I'}};
    c.keys = {{1, 1, 0, {{1, false}}}, {1, 2, 0, {{3, false}, {1, false}}}, {2, 1, 0, {{5, false}}},
              {2, 2, 0, {{6, false}, {5, false}}}};
    return c;
}

// Writes a dictionary (the bank's unless told) into the database the root's programs use; its
// prefix.
std::string make_bank_dictionary(engine_root& root, const dict_content& content = bank_dictionary()) {
    return make_dictionary_in(root_of(root), content);
}

// Compiles a program over the bank's dictionary and runs it; its results file.
std::string run_over_bank(engine_root& root, const std::string& source, const std::string& program) {
    std::string dict = make_bank_dictionary(root);
    std::string name = root.copy_program(source);
    std::string out;
    int rc = run_command("cd '" + root.dir() + "' && env -u TVXUSRDICT -u TVXDISTDICT TVXDICT='" + dict + "' TALVEX='" +
                             root_of(root) + "' '" + root_of(root) + "/bin/tvxcompile' -l '" + name + "'",
                         &out);
    EXPECT_EQ(rc, 0) << out << read_file(root.dir() + "/" + program + ".err");
    run_result r = root.run(program, {});
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    return read_file(root.dir() + "/" + program + ".txt");
}

std::string run_bank_book(engine_root& root) {
    return run_over_bank(root, std::string(TVX_EXAMPLES) + "/bank_book.spl", "bank_book");
}

}  // namespace

TEST_P(db_statements, BankBookWritesItsResults) {
    if (!database_ready("tvx_bank")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    EXPECT_EQ(trimmed_lines(run_bank_book(root)), bank_book_results);
    // The audit log: a heading per operation (kind and object; user, day and time left out),
    // then the key and the changed fields.
    std::vector<std::string> audit;
    for (const std::string& l : trimmed_lines(read_file(root.dir() + "/bank_audit.log"))) {
        if (l.rfind("1|", 0) != 0) {
            audit.push_back(l);
            continue;
        }
        std::vector<std::string> parts;
        std::istringstream in(l);
        for (std::string p; std::getline(in, p, '|');) parts.push_back(p);
        audit.push_back(parts.size() > 1 ? parts[1] + " " + parts.back() : l);
    }
    EXPECT_EQ(audit, (std::vector<std::string>{"U accounts", "2|acct_no|5", "3|balance|12.00|20.00", "D accounts",
                                                "2|acct_no|5"}));
}

// What `run` gives in a fresh root on a SQLite database and on a PostgreSQL one (named
// prefix_lite and prefix_pg): something, and the same on both.
void expect_same_on_both_engines(const std::string& prefix, std::string (*run)(engine_root&)) {
    std::string lite, pg;
    {
        db_site site(db_engine::sqlite, prefix + "_lite");
        engine_root root;
        lite = run(root);
    }
    {
        db_site site(db_engine::postgres, prefix + "_pg");
        if (!site.ready(db_engine::postgres)) GTEST_SKIP() << "no PostgreSQL server";
        engine_root root;
        pg = run(root);
    }
    EXPECT_FALSE(lite.empty());
    EXPECT_EQ(lite, pg);
}

TEST(db_statements_engines, BankBookResultsAreTheSameOnBothEngines) {
    expect_same_on_both_engines("tvx_same", run_bank_book);
}

// A second program after a locked row: refused at once with 107 under NO-WAIT, and made to wait
// (no lost update) under the default WAIT.
TEST_P(db_statements, SecondProgramMeetsTheLock) {
    if (!database_ready("tvx_lock")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    std::string holder = compiled(root, program_source("lock_holder.spl"));
    std::string taker = compiled(root, program_source("lock_taker.spl"));

    std::ofstream(root.dir() + "/taker.txt").flush();  // the taker appends its outcomes
    background_run first(root, holder, {}, "holder.out");
    ASSERT_TRUE(appears(root.dir() + "/held", 60)) << first.output();
    run_result refused = root.run(taker, {"no-wait"});
    EXPECT_EQ(refused.status, 0) << refused.output << root.error_log();
    EXPECT_EQ(trimmed_lines(read_file(root.dir() + "/taker.txt")), std::vector<std::string>{"refused 107"});

    // the lock is released only once the second program waits for it
    background_run waiting(root, taker, {"wait"}, "waiting.out");
    ASSERT_TRUE(appears(root.dir() + "/trying", 60)) << waiting.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    fs::create_directory(root.dir() + "/release");
    int status = -1;
    ASSERT_TRUE(first.wait(60, &status)) << "the holder hangs";
    EXPECT_EQ(status, 0) << first.output();
    ASSERT_TRUE(waiting.wait(60, &status)) << "the waiting program hangs";
    EXPECT_EQ(status, 0) << waiting.output();
    EXPECT_EQ(trimmed_lines(read_file(root.dir() + "/taker.txt")),
              (std::vector<std::string>{"refused 107", "updated to   102.00"}));
}

// Two programs taking serial numbers from one control record never get the same number.
TEST_P(db_statements, SerialNumbersAreNeverTakenTwice) {
    if (!database_ready("tvx_serial")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    std::string taker = compiled(root, program_source("serial_taker.spl"));
    ASSERT_EQ(root.run(taker, {"none.txt", "0"}).status, 0);  // the control record
    const int count = 150;
    background_run a(root, taker, {"a.txt", std::to_string(count)}, "a.out");
    background_run b(root, taker, {"b.txt", std::to_string(count)}, "b.out");
    int status = -1;
    ASSERT_TRUE(a.wait(120, &status)) << "a hangs";
    EXPECT_EQ(status, 0) << a.output();
    ASSERT_TRUE(b.wait(120, &status)) << "b hangs";
    EXPECT_EQ(status, 0) << b.output();
    std::set<std::string> numbers;
    size_t taken = 0;
    for (const char* f : {"a.txt", "b.txt"}) {
        std::vector<std::string> l = trimmed_lines(read_file(root.dir() + "/" + f));
        EXPECT_EQ(l.size(), static_cast<size_t>(count)) << f;
        taken += l.size();
        numbers.insert(l.begin(), l.end());
    }
    EXPECT_EQ(numbers.size(), taken) << "a number was taken twice";
    EXPECT_TRUE(numbers.count("1") && numbers.count(std::to_string(2 * count)));
}

namespace {

// Runs `workers` copies of worker at once (arguments: the worker's number and count), each
// ending within `seconds` with a report file "<report>_<n>.txt" of one line that begins with
// `said`; then the load check: ten accounts whose balance equals the sum of their ledger rows
// ("number balance sum" lines), then "rows n". Its lines.
std::vector<std::string> run_workers(engine_root& root, const std::string& worker, int workers, int count,
                                     const std::string& report, int seconds, const std::string& said) {
    std::string setup = compiled(root, program_source("load_setup.spl"));
    std::string check = compiled(root, program_source("load_check.spl"));
    EXPECT_EQ(root.run(setup, {}).status, 0) << root.error_log();
    std::vector<std::unique_ptr<background_run>> runs;
    for (int w = 1; w <= workers; ++w)
        runs.push_back(std::make_unique<background_run>(root, worker,
                                                        std::vector<std::string>{std::to_string(w), std::to_string(count)},
                                                        report + std::to_string(w) + ".out"));
    for (int w = 1; w <= workers; ++w) {
        int status = -1;
        EXPECT_TRUE(runs[w - 1]->wait(seconds, &status)) << "worker " << w << " waits for ever";
        EXPECT_EQ(status, 0) << "worker " << w << ": " << runs[w - 1]->output();
        std::vector<std::string> lines = trimmed_lines(read_file(root.dir() + "/" + report + "_" + std::to_string(w) + ".txt"));
        EXPECT_EQ(lines.size(), 1u) << "worker " << w;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].rfind(said, 0), 0u) << lines[0];
        }
    }
    EXPECT_EQ(root.run(check, {}).status, 0) << root.error_log();
    std::vector<std::string> lines = trimmed_lines(read_file(root.dir() + "/load_check.txt"));
    EXPECT_EQ(lines.size(), 11u);
    for (int a = 0; a < 10 && a < static_cast<int>(lines.size()); ++a) {
        std::istringstream in(lines[a]);
        std::string number, balance, sum;
        in >> number >> balance >> sum;
        EXPECT_EQ(number, std::to_string(a + 1));
        EXPECT_EQ(balance, sum) << "account " << a + 1;
    }
    return lines;
}

}  // namespace

// Sixteen programs posting transactions at once: every balance equals the sum of its ledger
// rows, every row is there, and no program hangs.
TEST_P(db_statements, ConcurrentPostingsLoseNothing) {
    if (!database_ready("tvx_load")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    const int workers = 16, transactions = 500;
    std::string worker = compiled(root, program_source("load_worker.spl"));
    std::vector<std::string> lines = run_workers(root, worker, workers, transactions, "load", 300, "refused ");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[10], "rows " + std::to_string(workers * transactions));
}

// Sixteen programs moving amounts between accounts, each transfer locking two accounts in the
// order it needs them and waiting for a locked one: transactions that wait for each other end
// with the lock error (the program rolls back and tries again) instead of waiting for ever.
// Every transfer is there once, both sides of it, and the balances still add up.
TEST_P(db_statements, TransfersLockingTwoRowsNeverWaitForEver) {
    if (!database_ready("tvx_transfer")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    const int workers = 16, transfers = 8;
    std::string worker = compiled(root, program_source("transfer_worker.spl"));
    std::vector<std::string> lines = run_workers(root, worker, workers, transfers, "transfer", 240, "retried ");
    ASSERT_EQ(lines.size(), 11u);
    double total = 0;
    for (int a = 0; a < 10; ++a) {
        std::istringstream in(lines[a]);
        std::string number, balance;
        in >> number >> balance;
        // (a negative amount shows its sign after the digits)
        double value = std::strtod(balance.c_str(), nullptr);
        total += !balance.empty() && balance.back() == '-' ? -value : value;
    }
    EXPECT_EQ(total, 0) << "the balances do not add up: " << read_file(root.dir() + "/load_check.txt");
    EXPECT_EQ(lines[10], "rows " + std::to_string(workers * transfers * 2));
}

// A GET whose file cannot be opened falls into an ON ERROR block whose list takes the error,
// and is reported by the I/O error report when the list does not; a LOOKUP without an ON ERROR
// that finds nothing goes on.
TEST(db_statements_errors, FailedOpenOfAGetGoesToItsErrorBlock) {
    engine_root root;
    std::string program = compiled(root, program_source("missing_file.spl"));
    run_result caught = root.run(program, {"1"});
    EXPECT_EQ(caught.status, 0) << caught.output;
    EXPECT_NE(caught.params.find("caught"), std::string::npos) << caught.params;
    run_result reported = root.run(program, {"2"});
    EXPECT_EQ(reported.status, 255) << reported.output;
    EXPECT_NE(reported.output.find("I/O ERROR"), std::string::npos) << reported.output;
    EXPECT_EQ(reported.params.find("caught"), std::string::npos) << reported.params;
    run_result quiet = root.run(program, {"3"});
    EXPECT_EQ(quiet.status, 0) << "a LOOKUP that finds nothing goes on: " << quiet.output;
    EXPECT_NE(quiet.params.find("went on"), std::string::npos) << quiet.params;
}

namespace {

// A stock table of five fields without column names of their own: four numbered in the
// dictionary (11, 12, 13 and 15), the quantity without a number; its key is the group, the
// third field.
dict_content stock_dictionary() {
    const uint16_t no6 = fld_number_size(FLD_BINARY, 6, 0, false), money = fld_number_size(FLD_BINARY, 9, 2, true);
    dict_content c;
    c.fields = {{"it_code", 11, 6, -1, 'A', 1, ""},
                {"it_name", 12, 20, -1, 'A', 1, ""},
                {"it_group", 13, 4, -1, 'A', 1, ""},
                {"it_qty", 0, no6, -1, 'N', 1, ""},
                {"it_price", 15, money, -1, 'N', 1, ""}};
    int offset = 0;
    for (const dict_fld_row& f : c.fields) {
        c.members.push_back({1, f.id, offset});
        offset += fld_size_bytes(static_cast<uint16_t>(f.size_word));
    }
    c.objects = {{"items", 1, offset, "stock_items", 'I'}};
    c.keys = {{1, 1, 0, {{13, false}}}};
    return c;
}

// Compiles a program over the stock dictionary (already made under prefix) and runs it; its
// results file.
std::string run_over_stock(engine_root& root, const std::string& prefix, const char* program) {
    std::string name = root.copy_program(program_source((std::string(program) + ".spl").c_str()));
    std::string out;
    int rc = run_command("cd '" + root.dir() + "' && env -u TVXUSRDICT -u TVXDISTDICT TVXDICT='" + prefix +
                             "' TALVEX='" + root_of(root) + "' '" + root_of(root) + "/bin/tvxcompile' -l '" + name + "'",
                         &out);
    EXPECT_EQ(rc, 0) << out << read_file(root.dir() + "/" + program + ".err");
    run_result r = root.run(program, {});
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    return read_file(root.dir() + "/" + program + ".txt");
}

}  // namespace

// A program that names only some fields of a dictionary table reads the columns of those
// fields: the columns do not depend on which of the table's fields a program uses.
TEST_P(db_statements, APartialRecordReadsTheColumnsOfItsOwnFields) {
    if (!database_ready("tvx_stock")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    std::string prefix = make_bank_dictionary(root, stock_dictionary());
    EXPECT_EQ(trimmed_lines(run_over_stock(root, prefix, "stock_setup")), std::vector<std::string>{"stocked"});
    // the name in its 20 characters, a blank and the quantity
    auto row = [](const std::string& before, const std::string& name, const std::string& qty) {
        return before + name + std::string(21 - name.size(), ' ') + qty;
    };
    EXPECT_EQ(trimmed_lines(run_over_stock(root, prefix, "stock_reader")),
              (std::vector<std::string>{row("SOFT: ", "Bellows", "3"), row("more than 5: ", "Anvil", "7"),
                                        row("more than 5: ", "Chisel", "12"), row("HARD ", "Anvil", "7"),
                                        row("SOFT ", "Bellows", "3"), row("TOOL ", "Chisel", "12")}));
}

INSTANTIATE_TEST_SUITE_P(engines, db_statements, ::testing::Values(db_engine::sqlite, db_engine::postgres));

namespace {

const std::vector<std::string> query_results = {
    "range 2 to 4",
    "2 Blaise",
    "3 Carl",
    "4 Emmy",
    "join",
    "1 Ada                  1        20.00",
    "1 Ada                  3         5.00",
    "2 Blaise               2        50.50-",
    "4 Emmy                 4       100.00-",
    "4 Emmy                 5         7.00",
    "outer join",
    "1 1",
    "1 3",
    "2 2",
    "3 0",
    "4 4",
    "4 5",
    "5 0",
    "6 0",
    "7 0",
    "distinct",
    "EAST",
    "NORT",
    "SOUT",
    "WEST",
    "union",
    "EAST",
    "NORT",
    "SOUT",
    "WEST",
    "union all",
    "EAST",
    "EAST",
    "NORT",
    "NORT",
    "NORT",
    "SOUT",
    "SOUT",
    "WEST",
    "union of three, ordered by the head",
    "6 EAST",
    "4 EAST",
    "1 NORT",
    "order by branch, number descending",
    "EAST 6",
    "EAST 4",
    "NORT 3",
    "NORT 1",
    "SOUT 5",
    "SOUT 2",
    "WEST 7",
    "group by",
    "EAST 2      1060.00       530.00      1000.00        60.00",
    "NORT 2       175.25        87.63       100.00        75.25",
    "SOUT 2       262.50       131.25       250.50        12.00",
    "sections",
    "branch EAST",
    "  4      1000.00",
    "  6        60.00",
    "  total      1060.00 average       530.00 again       530.00 rows 2",
    "branch NORT",
    "  1       100.00",
    "  3        75.25",
    "  total       175.25 average        87.63 again        87.63 rows 2",
    "branch SOUT",
    "  2       250.50",
    "  5        12.00",
    "  total       262.50 average       131.25 again       131.25 rows 2",
    "branch WEST",
    "  7         5.00",
    "  total         5.00 average         5.00 again         5.00 rows 1",
    "all      1502.75",
    "break and continue",
    "1",
    "3",
    "4",
    "seen 3",
    "for update",
    "2       251.50",
    "5        13.00",
    "correlated",
    "Ada                  2        25.00",
    "Blaise               1        50.50-",
    "Emmy                 2        93.00-",
    "done",
};

std::string run_queries(engine_root& root) { return run_over_bank(root, program_source("queries.spl"), "queries"); }

}  // namespace

TEST_P(db_statements, SelectBlocksGiveTheirResults) {
    if (!database_ready("tvx_queries")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    EXPECT_EQ(trimmed_lines(run_queries(root)), query_results);
}

TEST(db_statements_engines, SelectResultsAreTheSameOnBothEngines) {
    expect_same_on_both_engines("tvx_qsame", run_queries);
}

// The faults once met by SELECT blocks over tables: AFTER-section aggregates over fields the
// query does not select (their columns must be read), an outer join written with OUTER and a
// WHERE equality, LIKE through a key range and as a filter.
TEST_P(db_statements, SelectCasesOverTables) {
    if (!database_ready("tvx_selcases")) GTEST_SKIP() << "no PostgreSQL server";
    engine_root root;
    std::string results = run_over_bank(root, program_source("select_cases.spl"), "select_cases");
    EXPECT_EQ(trimmed_lines(results), (std::vector<std::string>{
                                     "after sections",
                                     "EAST      1000.00      1000.00      1000.00      1000.00 Emmy",
                                     "NORT       175.25        87.63        75.25       100.00 Carl",
                                     "SOUT       262.50       131.25        12.00       250.50 Blaise",
                                     "outer join",
                                     "1 1",
                                     "1 3",
                                     "2 2",
                                     "3 0",
                                     "4 0",
                                     "5 0",
                                     "like",
                                     "S% SOUT 2",
                                     "S% SOUT 5",
                                     "%ST EAST 4",
                                     "N_R% NORT 1",
                                     "N_R% NORT 3",
                                     "B% 2 Blaise",
                                     "B% 5 Bert",
                                     "%r% 3 Carl",
                                     "%r% 5 Bert",
                                     "_mm_ 4 Emmy",
                                     "done",
                                 }));
}
