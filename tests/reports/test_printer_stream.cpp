// Printing straight to a printer: the capability files, printer set-up and the output stream,
// checked by the bytes that reach a file device of the fixture printers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/install.h"
#include "reports/printcap.h"
#include "reports/printer.h"
#include "screen/state.h"
#include "tests/reports/printer_fixture.h"
#include "tests/support/fuzz.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

class printer_test : public printer_root_test {
protected:
    void SetUp() override {
        printer_root_test::SetUp();
        saved_wait = printer_wait;
        printer_wait = [](int) {};
    }
    void TearDown() override {
        printer_wait = saved_wait;
        printer_root_test::TearDown();
    }
    int setup(const char* name, int length = 0, int skip = 0, int limit = 0, const char* form = "") {
        return printer_setup(name, length, 80, nullptr, 0, skip, limit, form, nullptr, nullptr);
    }
    int chunk(const std::string& bytes) {
        return printer_attr(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    std::string out(const char* file) { return read_file(tmp.str() + "/" + file); }

    void (*saved_wait)(int) = nullptr;
};

std::string expand(const char* s, int p1 = 0, int p2 = 0) {
    char buf[512];
    return cap_expand(buf, sizeof buf, s, p1, p2);
}

}  // namespace

TEST(printcap_expand, Cases) {
    EXPECT_EQ(expand("%p1%d", 5), "5");
    EXPECT_EQ(expand("%p1%02d", 5), "05");
    EXPECT_EQ(expand("%p1%2d", 123), "123");
    EXPECT_EQ(expand("%p1%03d", 1234), "234");
    EXPECT_EQ(expand("%p1%{1}%+%c", 64), "A");
    EXPECT_EQ(expand("%p1%{-3}%+%d", 1), "-2");
    EXPECT_EQ(expand("%?%p1%t yes%e no%;", 1), " yes");
    EXPECT_EQ(expand("%?%p1%t yes%e no%;", 0), " no");
    EXPECT_EQ(expand("%?%p1%t%?%p2%tA%;B%eC%;", 0, 1), "C");
    EXPECT_EQ(expand("%p1%p2%<%d", 2, 3), "1");
    EXPECT_EQ(expand("%i%p1%d;%p2%d", 1, 2), "2;3");
    EXPECT_EQ(expand("%p1%Pa%ga%ga%*%d", 7), "49");
    EXPECT_EQ(expand("100%%"), "100%");
    EXPECT_EQ(expand("%'x'%c"), "x");
    EXPECT_EQ(expand("%{0}%c"), "\x80");
    char small[4];
    EXPECT_STREQ(cap_expand(small, sizeof small, "abcdef"), "abc");
}

// The expander's arithmetic wraps around in 32 bits: the lowest integer divided by -1 (a
// fault of the machine's division), sums, products, long constants and %i past the highest.
TEST(printcap_expand, ArithmeticWrapsAround) {
    const int lowest = -2147483647 - 1, highest = 2147483647;
    EXPECT_EQ(expand("%p1%{-1}%/%d", lowest), "-2147483648");
    EXPECT_EQ(expand("%p1%{-1}%m%d", lowest), "0");
    EXPECT_EQ(expand("%p1%p2%/%d", 7, -1), "-7");
    EXPECT_EQ(expand("%p1%{-1}%m%d", 7), "0");
    EXPECT_EQ(expand("%p1%{1}%+%d", highest), "-2147483648");
    EXPECT_EQ(expand("%p1%{1}%-%d", lowest), "2147483647");
    EXPECT_EQ(expand("%p1%p1%*%d", 65536), "0");
    EXPECT_EQ(expand("%{4294967297}%d"), "1");
    EXPECT_EQ(expand("%{-2147483648}%d"), "-2147483648");
    EXPECT_EQ(expand("%i%p1%d;%p2%d", highest, 1), "-2147483648;2");
}

TEST_F(printer_test, CapabilityEntries) {
    tmp.write("lib/caps",
              "Laser|hp4 ,\tsysname=\\\\srv\\q, ff=\\f, zero=x,\n"
              "q|quoted, lpr=\"lp -o a,b \"\"x\"\"\", ff=a\\,b\\0, security=12, no_ff=1, leave,\n"
              "# not an entry\n"
              "n|numbers, security#12,\n"
              "next|entry,\n"
              " Laser|other, dev=nothing,\n");
    char *sysname = nullptr, *ff = nullptr, *lpr = nullptr, *dev = nullptr;
    int16_t security = 0, no_ff = 0, leave = 0;
    cap_def table[] = {{"sysname", &sysname, CAP_LITERAL}, {"ff", &ff, CAP_ESCAPE},
                       {"lpr", &lpr, CAP_LITERAL},         {"dev", &dev, CAP_LITERAL},
                       {"security", &security, CAP_NUMBER}, {"no_ff", &no_ff, CAP_FLAG},
                       {"leave", &leave, CAP_FLAG}};
    ASSERT_EQ(cap_find_entry("laser", "lib/caps", table, 7, "TEST"), 0);
    EXPECT_STREQ(sysname, "\\\\srv\\q");
    EXPECT_STREQ(ff, "\f");
    EXPECT_EQ(dev, nullptr);
    cap_reset(table, 7, true);
    ASSERT_EQ(cap_find_entry("HP4", "lib/caps", table, 7, "TEST"), 0);
    cap_reset(table, 7, true);
    EXPECT_EQ(cap_find_entry("other", "lib/caps", table, 7, "TEST"), -1);
    ASSERT_EQ(cap_find_entry("q", "lib/caps", table, 7, "TEST"), 0);
    EXPECT_STREQ(lpr, "lp -o a,b \"x\"");
    EXPECT_STREQ(ff, "a,b\x80");
    EXPECT_EQ(security, 0);  // written with '=': invalid
    EXPECT_EQ(no_ff, 0);     // a flag with '=': invalid
    EXPECT_EQ(leave, 1);
    cap_reset(table, 7, true);
    ASSERT_EQ(cap_find_entry("n", "lib/caps", table, 7, "TEST"), 0);
    EXPECT_EQ(security, 12);
    cap_reset(table, 7, true);
    EXPECT_EQ(cap_find_entry("x", "lib/missing", table, 7, "TEST"), -1);
}

// Escapes, repeat counts, line drawing through "acs", the job's end.
TEST_F(printer_test, EscapesToFileDevice) {
    ASSERT_EQ(setup("FILE"), 0);
    EXPECT_TRUE(fs::exists(tmp.str() + "/device.lck"));
    EXPECT_EQ(chunk(std::string("AB\x01\x02" "C\x00\x85-\x19\x1a\x10\n", 12)), 0);
    EXPECT_EQ(chunk(std::string("\x02\x03\x01\x00x\x03\x85\n", 8)), 0);
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_FALSE(fs::exists(tmp.str() + "/device.lck"));
    EXPECT_EQ(out("device.out"),
              "\x1b@\x1b" "0\x1bu\x1b" "b"               // is1, then attributes 0 against all set
              "AB\x1b" "0\x1b" "BC\x1b" "0\x1b" "b"       // bold on and off (font escape every time: no sgr)
              "-----!=+\r\n"                              // repeat 5, x and q from acs, corner default
              "\x1b" "F3x\x85\r\n"               // font 3 uses font2's escape with p1 = 3
              "\f\x1b" "0\x1b" "E");                      // last form feed, attributes 0, rs1
}

// A job given up by making a fresh record current (a new set-up) closes its device: its
// descriptor is not left open behind the record.
TEST_F(printer_test, ResetRecordClosesTheDevice) {
    auto open_count = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    auto before = open_count();
    ASSERT_EQ(setup("FILE"), 0);
    ASSERT_GE(printer_current->fd.get(), 0);
    printer_reset_current();
    EXPECT_FALSE(printer_current->fd);
    EXPECT_EQ(open_count(), before);
    printer_abort(false);
}

// Underline and bold without escapes are overstruck.
TEST_F(printer_test, Overstrike) {
    ASSERT_EQ(setup("plain"), 0);
    EXPECT_EQ(chunk(std::string("a\x01\x01" "bc\x00" "d\n", 8)), 0);
    EXPECT_EQ(chunk(std::string("\x01\x02x\x00y\x83\n", 7)), 0);
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_EQ(out("plain.out"), "abcd\r __ \r\n"
                                "xy\rx \rx \r\n\r\n\r\n"
                                "\f");
}

// Pages padded with line ends without a form escape; with one, a full page gets no form feed.
TEST_F(printer_test, FormFeedsAndPadding) {
    ASSERT_EQ(setup("plain", 5), 0);
    EXPECT_EQ(chunk("a\na\na\n\f"), 0);
    EXPECT_EQ(chunk("b\n"), 0);
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_EQ(out("plain.out"), "a\r\na\r\na\r\n\r\n\r\nb\r\n\r\n\r\n\r\n\r\n");

    ASSERT_EQ(setup("formed", 3), 0);
    EXPECT_EQ(chunk("x\nx\nx\n\f"), 0);  // a full page: no form feed
    EXPECT_EQ(chunk("y\n\f"), 0);                       // a short page: "ff"
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_EQ(out("formed.out"), "\x1b&l3Px\r\nx\r\nx\r\n"
                                 "y\r\n\f");
}

TEST_F(printer_test, SkipAndLimit) {
    ASSERT_EQ(setup("plain", 0, 2, 3), 0);
    int rc = 0;
    for (int page = 1; page <= 6 && rc == 0; ++page) rc = chunk("p" + std::to_string(page) + "\n\f");
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(chunk("later\n"), -2);
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_EQ(out("plain.out"), "p3\r\n\fp4\r\n\fp5\r\n\f");

    // Minus 2: every two lines are a page, with no form feed bytes.
    ASSERT_EQ(setup("plain", -2, 1, 1), 0);
    EXPECT_EQ(chunk("a\nb\nc\nd\ne\n"), -2);
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_EQ(out("plain.out"), "p3\r\n\fp4\r\n\fp5\r\n\fc\r\nd\r\n");
}

TEST_F(printer_test, Overlay) {
    std::string form = tmp.write("overlay.frm", "[FORM]");
    ASSERT_EQ(printer_setup("plain", 0, 80, nullptr, 0, 0, 0, "", nullptr, form.c_str()), 0);
    EXPECT_EQ(chunk("one\n\f"), 0);
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_EQ(out("plain.out"), "[FORM]one\r\n\f[FORM]");
}

TEST_F(printer_test, RefusedEntries) {
    EXPECT_EQ(setup("secure"), -1);     // level 9 needed, the user has 3
    EXPECT_EQ(setup("terminal"), -1);   // SLAVE printing is not supported
    EXPECT_EQ(setup("nowhere"), -1);    // no device or system name
    EXPECT_EQ(setup("absent"), -1);
    EXPECT_FALSE(fs::exists(tmp.str() + "/secure.out"));
}

// The lock file is taken by exclusive creation: a name already taken, even by a dangling
// link, means the printer is in use, and the job gives up without touching it.
TEST_F(printer_test, LockFileTakenExclusively) {
    std::string lock = tmp.str() + "/device.lck", target = tmp.str() + "/elsewhere";
    fs::create_symlink(target, lock);
    EXPECT_EQ(setup("file"), -1);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(lock));
    EXPECT_FALSE(fs::exists(tmp.str() + "/device.out"));
}

// The print file for a spooler command is private to the user.
TEST_F(printer_test, SpoolerFilePrivate) {
    scoped_env t("TEMP", tmp.str().c_str());
    ASSERT_EQ(setup("spooler"), 0);
    std::string path = printer_current->path;
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    printer_abort(false);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(printer_test, FormTypeRecords) {
    std::string ft = tmp.write("lib/formtype", "");
    ASSERT_EQ(setup("file", 0, 0, 0, ""), 0);
    EXPECT_EQ(printer_close(1), 0);
    ASSERT_EQ(setup("file", 0, 0, 0, ""), 0);  // the same type: no prompt
    EXPECT_EQ(printer_close(1), 0);
    std::string data = read_file(ft);
    ASSERT_EQ(data.size(), size_t(FTR_SIZE));
    std::string dev = tmp.str() + "/device.out";
    EXPECT_EQ(data.substr(FTR_PRINTER, FTR_PRINTER_SIZE),
              dev.substr(0, FTR_PRINTER_SIZE) + std::string(FTR_PRINTER_SIZE - std::min<size_t>(FTR_PRINTER_SIZE, dev.size()), '\0'));
    EXPECT_EQ(data.substr(FTR_FORM, 7), std::string("<none>\0", 7));
    // Another type is confirmed in batch mode and replaces the record.
    ASSERT_EQ(setup("file", 0, 0, 0, "A4"), 0);
    EXPECT_EQ(printer_close(1), 0);
    data = read_file(ft);
    ASSERT_EQ(data.size(), size_t(FTR_SIZE));
    EXPECT_EQ(data.substr(FTR_FORM, 3), std::string("A4\0", 3));
}

// Another engine holding the form-type file while it adds its record: this one waits and
// adds its own after it instead of overwriting it.
TEST_F(printer_test, FormTypeLocked) {
    std::string ft = tmp.write("lib/formtype", "");
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open(ft.c_str(), O_RDWR);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLKW, &fl);
        char c = 0;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        char rec[FTR_SIZE] = "other-printer";
        std::memcpy(rec + FTR_FORM, "Cheques", 7);
        (void)!::pwrite(fd, rec, FTR_SIZE, 0);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    int rc = 1;
    std::thread t([&] { rc = formtype_check("laser", "A4"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    t.join();
    EXPECT_EQ(rc, 0);
    std::string data = read_file(ft);
    ASSERT_EQ(data.size(), size_t(2 * FTR_SIZE));
    EXPECT_EQ(data.substr(FTR_PRINTER, 13), "other-printer");
    EXPECT_EQ(data.substr(FTR_SIZE + FTR_PRINTER, 5), std::string("laser", 5));
    for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

namespace {
int waits_seen = 0;
std::string lock_to_free;
}  // namespace

// A busy printer is tested again after each wait; once its lock is gone the job takes it.
TEST_F(printer_test, BusyPrinterWaited) {
    lock_to_free = tmp.write("device.lck", "");
    waits_seen = 0;
    printer_wait = [](int seconds) {
        EXPECT_EQ(seconds, 2);
        if (++waits_seen == 3) fs::remove(lock_to_free);
    };
    ASSERT_EQ(setup("file"), 0);
    EXPECT_EQ(waits_seen, 3);
    EXPECT_TRUE(fs::exists(lock_to_free));  // now this job's lock
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_FALSE(fs::exists(lock_to_free));

    // Given up after at most five waits (the count runs on across jobs): the other job's lock
    // stays.
    tmp.write("device.lck", "");
    waits_seen = 0;
    printer_wait = [](int) { ++waits_seen; };
    EXPECT_EQ(setup("file"), -1);
    EXPECT_LE(waits_seen, 5);
    EXPECT_TRUE(fs::exists(lock_to_free));
}

// A job that ended without closing its printer (it crashed) leaves its lock file holding its
// process id: the next job takes the printer over at once. A lock of a running job stays.
TEST_F(printer_test, LockOfAJobThatIsGoneIsTakenOver) {
    std::string lock = tmp.str() + "/device.lck";
    pid_t child = ::fork();
    if (child == 0) ::_exit(setup("file") == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(read_file(lock), std::to_string(child) + "\n");
    waits_seen = 0;
    printer_wait = [](int) { ++waits_seen; };
    ASSERT_EQ(setup("file"), 0);
    EXPECT_EQ(waits_seen, 0);
    EXPECT_EQ(read_file(lock), std::to_string(::getpid()) + "\n");
    EXPECT_EQ(printer_close(1), 0);
    EXPECT_FALSE(fs::exists(lock));

    // A running holder (this process, for another report) keeps the printer.
    tmp.write("device.lck", std::to_string(::getpid()) + "\n");
    EXPECT_EQ(setup("file"), -1);
    EXPECT_GT(waits_seen, 0);
    EXPECT_EQ(read_file(lock), std::to_string(::getpid()) + "\n");
}

TEST(printer_spooler, Words) {
    EXPECT_EQ(spool_words("lp -d$0 -n$2 -c $1", "Q1", "T", 2), (std::vector<std::string>{"lp", "-dQ1", "-n2", "-c", "T"}));
    EXPECT_EQ(spool_words("  cmd a$$b\t$2", "", "", 0), (std::vector<std::string>{"cmd", "a$b", "1"}));
    EXPECT_TRUE(spool_words("   ", "", "", 1).empty());
    EXPECT_EQ(spool_words("a b c d e f g h i j k l m n o p q r s t u", "", "", 1).size(), 19u);
}

// The spooler command runs with its own argument vector on the print file, which is removed
// after it.
TEST_F(printer_test, SpoolerCommandRuns) {
    scoped_env t("TEMP", tmp.str().c_str());
    std::string script = tmp.write("lpcmd", "#!/bin/sh\necho \"$@\" > " + tmp.str() + "/lp.args\ncat \"$4\" > " +
                                                tmp.str() + "/lp.data\n");
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_EQ(setup("queue"), 0);
    std::string path = printer_current->path;
    EXPECT_EQ(chunk("job\n"), 0);
    EXPECT_EQ(printer_close(2), 0);
    EXPECT_EQ(out("lp.args"), "-dQ1 -n2 -c " + path + "\n");
    EXPECT_EQ(out("lp.data"), "job\r\n\f");
    EXPECT_FALSE(fs::exists(path));
}

// Fuzz run of the printers file and the capability file: mutated entries of the device
// printers and mutated printer types set up, written to with attribute changes and closed;
// mutated capability strings expanded with odd parameters. Entries that would run a command
// or reach a file outside the test's folder are left out. TVX_FUZZ_ITERATIONS and
// TVX_FUZZ_SEED make longer runs.
TEST_F(printer_test, FuzzPrinterAndCapabilityFiles) {
    const std::string printers_seed = printers_for(tmp.str()), caps_seed = fixture("printcap");
    // Only the entries of device printers: no spooler command, no print queue.
    std::string seed;
    {
        std::istringstream in(printers_seed);
        for (std::string line; std::getline(in, line);)
            if (line.find("dev=") != std::string::npos && line.find("slave") == std::string::npos) seed += line + "\n";
    }
    const std::vector<std::string> words = {"dev=" + tmp.str() + "/x.out, ", "lock=" + tmp.str() + "/x.lck, ",
                                            "type=Esc, ", "type=formlen, ", "security#", "no_ff, ", "leave, ",
                                            "def_length#", "sheet_feed, ", "ff=", "is1=", "rs1=", "bold=",
                                            "font2=\\EF%p1%d, ", "%p1%p2%/%d", "%{-2147483648}%{-1}%m", "%i",
                                            "%?%p1%t", "%;", "%e", "\\E", "\\0", "\\", "%c", "%Pa%ga", "%'x'"};
    // The values that name a file: inside the test's folder, or plain names there.
    auto safe = [&](const std::string& text) {
        for (const char* bad : {"lpr", "sysname", "xmlspool", "kill", "list", "tvxclient", "slave"})
            if (text.find(bad) != std::string::npos) return false;
        for (const char* key : {"dev", "lock"})
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
                size_t v = at + std::strlen(key);
                while (v < text.size() && (text[v] == '=' || text[v] == ' ' || text[v] == '#')) ++v;
                std::string value = text.substr(v, text.find_first_of(",\n", v) - v);
                if (value.find('/') != std::string::npos && value.rfind(tmp.str() + "/", 0) != 0) return false;
                if (value.find("..") != std::string::npos) return false;
            }
        return true;
    };
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(tmp.str().c_str()), 0);
    std::mt19937 rng(fuzz_seed(20261228u));
    const int runs = fuzz_iterations(300);
    int set_up = 0, closed = 0, skipped = 0;
    waits_seen = 0;
    printer_wait = [](int) { ++waits_seen; };
    for (int i = 0; i < runs; ++i) {
        std::string printers = rng() % 4 ? fuzz_mutate(seed, rng, words) : seed;
        std::string caps = rng() % 2 ? fuzz_mutate(caps_seed, rng, words) : caps_seed;
        if (!safe(printers) || !safe(caps)) {
            ++skipped;
            continue;
        }
        tmp.write("lib/printers", printers);
        tmp.write("lib/printcap", caps);
        fs::remove(tmp.str() + "/device.lck");
        static const char* const names[] = {"file", "plain", "formed", "lp1", "x", ""};
        if (setup(names[rng() % std::size(names)], int(rng() % 80) - 5) != 0) continue;
        ++set_up;
        std::string bytes;
        for (int n = int(rng() % 40); n > 0; --n) bytes += char(rng() % 4 ? 'a' + rng() % 26 : rng() % 256);
        chunk(bytes + "\n\f");
        if (printer_close(int(rng() % 3)) == 0) ++closed;
    }
    char buf[256];
    int expanded = 0;
    for (int i = 0; i < runs * 4; ++i) {
        std::string s = fuzz_mutate("\\E&l%p1%dP%?%p2%{3}%>%t%p2%c%e%p1%p2%*%d%;", rng, words);
        int p[9];
        for (int& v : p) v = rng() % 3 ? int(rng() % 200) - 100 : int(rng());
        cap_expand(buf, int(1 + rng() % sizeof buf), s.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        ++expanded;
    }
    ASSERT_EQ(::chdir(cwd), 0);
    std::printf("fuzz printers: %d files, %d skipped, %d set up, %d closed; %d capability strings expanded\n", runs,
                skipped, set_up, closed, expanded);
    EXPECT_GT(set_up, 0);
}
