// The printer list from TVXPRINTERS, the printers file and the print queues; the printer name
// check; the form type records, and two processes adding printers at once.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "foundation/install.h"
#include "reports/printer.h"
#include "screen/state.h"
#include "platform/printq/printq.h"
#include "spooler/printers.h"
#include "spooler/user_defaults.h"
#include "tests/spooler/spool_support.h"
#include "tests/support/cups_server.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

namespace {

// The hooks take plain functions that carry no data of their own, so what the fakes answer lives
// in these two file-level variables. SetUp refills both before each test, and a test that needs
// other names assigns them in its body.
std::set<std::string> accepted;
int fake_lookup(const char* name) { return accepted.count(name) ? 0 : -1; }
std::vector<std::string> queues;
std::vector<std::string> fake_queues() { return queues; }

// The two hooks, the printer list and batch_mode are globals that outlive a test, so TearDown puts
// the real functions back and clears the rest.
class Printers : public ::testing::Test, protected private_root {
protected:
    // A null value unsets the variable, so a TVXPRINTERS from the caller's environment cannot hide
    // the printers file and the queues from load_printers.
    scoped_env list{"TVXPRINTERS", nullptr};
    void SetUp() override {
        install_root_reset();
        std::filesystem::create_directories(root.path() / "lib");
        printer_lookup = fake_lookup;
        print_queue_names = fake_queues;
        // The last two names sit on either side of the length limit, with 15 and 16 characters.
        accepted = {"laser1", "laser2", "exactly15chars1", "sixteen-chars-16"};
        queues.clear();
        batch_mode = 0;
    }
    void TearDown() override {
        printer_lookup = printer_open;
        print_queue_names = printq_queue_names;
        printer_names.clear();
        batch_mode = 0;
    }
};

TEST_F(Printers, FromTheEnvironmentThroughTheLookup) {
    // Blanks, a colon and commas all separate names, and the empty entry between two commas adds
    // nothing. The fake lookup compares case exactly, so LASER2 passes only because it is
    // lower-cased first.
    scoped_env env("TVXPRINTERS", "laser1 : LASER2,slave,,exactly15chars1 sixteen-chars-16");
    ASSERT_EQ(load_printers(), 0);
    // slave is refused by the lookup (no printers-file entry); 16 characters are refused outside batch.
    EXPECT_EQ(printer_names, (std::vector<std::string>{"laser1", "laser2", "exactly15chars1"}));
    batch_mode = 1;
    ASSERT_EQ(load_printers(), 0);
    EXPECT_EQ(printer_names.back(), "sixteen-chars-16");
}

TEST_F(Printers, FromThePrintersFile) {
    // A line starting with a blank or "#" begins no entry, and the tab line continues laser3. A
    // name ends at "|" or at a comma. Neither name is in the accepted set, so entries of the file
    // are not filtered by the lookup.
    root.write("lib/printers", " indented|x\n#comment\nlaser3|Laser printer on floor 3,type=hp\n\tcont=1\nLASER4,dev=/dev/lp0\n");
    // Must not show up in the result: an existing printers file keeps the queues from being used.
    queues = {"ignored"};
    ASSERT_EQ(load_printers(), 0);
    EXPECT_EQ(printer_names, (std::vector<std::string>{"laser3", "laser4"}));
}

TEST_F(Printers, FromThePrintQueuesWithoutAPrintersFile) {
    queues = {"Office_Queue", "q2"};
    ASSERT_EQ(load_printers(), 0);
    EXPECT_EQ(printer_names, (std::vector<std::string>{"office_queue", "q2"}));
    queues.clear();
    // With no source left the load fails and also empties the list, so names from the earlier load
    // do not linger.
    EXPECT_EQ(load_printers(), -1);
    EXPECT_TRUE(printer_names.empty());
}

// The real listing asks the scheduler the client settings name: the private one of the tests.
TEST_F(Printers, QueuesOfARealScheduler) {
    cups_server* cups = shared_cups_server();
    if (!cups) GTEST_SKIP() << "no CUPS scheduler can run here";
    scoped_env server("CUPS_SERVER", cups->socket().c_str());
    // Called directly, because SetUp has pointed the hook at the fake. Sorting keeps the
    // scheduler's own order out of the comparison.
    std::vector<std::string> names = printq_queue_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"q1", "q2"}));
}

TEST_F(Printers, TypedNamesAreCheckedAndLowerCased) {
    printer_names = {"laser1", "laser2"};
    batch_mode = 1;
    // The order of these steps matters: this accepted name is what the two refused inputs below
    // get back in their place.
    std::string f = "LASER2";
    EXPECT_EQ(check_printer_name(f), 0);
    EXPECT_EQ(f, "laser2");
    f = "nosuch";
    EXPECT_EQ(check_printer_name(f), -1);
    EXPECT_EQ(f, "laser2");  // the last accepted name comes back
    f = "   ";
    EXPECT_EQ(check_printer_name(f), -1);
    EXPECT_EQ(f, "laser2");
    // Accepted although printer_names does not hold it, and lower-cased like a listed name.
    f = "Slave";
    EXPECT_EQ(check_printer_name(f), 0);
    EXPECT_EQ(f, "slave");
}

// Builds the expected bytes of one record: two fields at fixed offsets, zero bytes in between and
// after. Each text must fit its field, since a longer one would run into the next field or
// lengthen the record.
std::string record(const std::string& sysname, const std::string& form) {
    std::string r(FTR_SIZE, '\0');
    r.replace(FTR_PRINTER, sysname.size(), sysname);
    r.replace(FTR_FORM, form.size(), form);
    return r;
}

TEST_F(Printers, FormTypeRecordsAreByteExact) {
    batch_mode = 1;
    std::string path = formtype_file_path();
    ASSERT_EQ(formtype_store("lp-office", "INVOICE"), 0);
    ASSERT_EQ(formtype_store("lp-store", ""), 0);
    EXPECT_EQ(read_file(path), record("lp-office", "INVOICE") + record("lp-store", "<none>"));
    // A second store for a known printer rewrites its record in place, so lp-office stays first
    // and the file does not grow.
    ASSERT_EQ(formtype_store("lp-office", "STATEMENT"), 0);
    // These lengths fill both fields to the last byte, leaving no room for a terminating zero.
    // Reading the form back must therefore stop at the field width.
    std::string full30(30, 's'), full50(50, 'f');
    ASSERT_EQ(formtype_store(full30.c_str(), full50.c_str()), 0);
    EXPECT_EQ(read_file(path), record("lp-office", "STATEMENT") + record("lp-store", "<none>") + full30 + full50);
    std::string form;
    ASSERT_EQ(formtype_get("lp-store", form), 0);
    EXPECT_EQ(form, "<none>");
    ASSERT_EQ(formtype_get(full30.c_str(), form), 0);
    EXPECT_EQ(form, full50);
    ASSERT_EQ(formtype_get("never-given", form), 0);
    EXPECT_EQ(form, "<none>");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A file merely created with mode 0666 under a umask of 022 would show 0644 here.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// Two processes adding a printer each: the second waits for the first's record and appends
// after it instead of taking the same new slot.
TEST_F(Printers, TwoProcessesAddingPrintersKeepBoth) {
    batch_mode = 1;
    std::string path = formtype_file_path();
    // Occupies the first slot, so the next free one is at offset FTR_SIZE, where the child writes.
    ASSERT_EQ(formtype_store("first", "A"), 0);
    int up[2];
    ASSERT_EQ(pipe(up), 0);
    pid_t child = fork();
    if (child == 0) {
        // Holds the file as a process between its read and its write would.
        int fd = ::open(path.c_str(), O_RDWR);
        // The lock belongs to this open of the file, so another process that opens the file and
        // asks for the lock has to wait.
        flock(fd, LOCK_EX);
        char rec[FTR_SIZE] = {};
        std::memcpy(rec, "child", 5);
        std::memcpy(rec + FTR_FORM, "C", 1);
        if (write(up[1], "L", 1) < 0) {
        }
        // Keeps the lock while the second slot is still empty, which gives the parent time to
        // reach its store. A store that did not wait would pick that same slot.
        usleep(300000);
        // _exit ends the child without running destructors or exit handlers, so the copied fixture
        // does not clean up the root the parent still uses. Ending also closes the descriptor,
        // which releases the lock.
        if (pwrite(fd, rec, FTR_SIZE, FTR_SIZE) != FTR_SIZE) _exit(1);
        _exit(0);
    }
    char c;
    // Blocks until the child reports that it has the lock; otherwise the parent could store first
    // and have its record overwritten.
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(formtype_store("parent", "P"), 0);
    int status;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(path), record("first", "A") + record("child", "C") + record("parent", "P"));
    close(up[0]);
    close(up[1]);
}

}  // namespace

namespace {

TEST_F(Printers, FieldChecksSortedListAndTypeAhead) {
    printer_names = {"laser1", "laser2"};
    batch_mode = 1;
    user_settings.default_printer = "laser2";
    std::string f = "  ";
    EXPECT_EQ(printer_field_check(f), 0);
    EXPECT_EQ(f, "laser2");
    std::vector<std::string> names = {"Zeta", "laser1", "Alpha", "lab-printer", "mono"};
    // Case does not count in the order: by plain byte values "Zeta" would come before
    // "lab-printer".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return compare_printer_names(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "lab-printer", "laser1", "mono", "Zeta"}));
    struct {
        const char* typed;
        // The expected index is that of the first name starting with the typed text in any case:
        // "l" stops at lab-printer (1), "las" at laser1 (2). No name starts with "zz", and the
        // position is then the last entry, 4.
        int at;
    } cases[] = {{"l", 1}, {"LA", 1}, {"las", 2}, {"m", 3}, {"zz", 4}, {"", 0}};
    for (auto& c : cases) EXPECT_EQ(typeahead_find(names, c.typed), c.at) << c.typed;
    EXPECT_EQ(typeahead_find({}, "a"), -1);
}

TEST_F(Printers, PrintcapEntryNames) {
    batch_mode = 1;
    EXPECT_TRUE(printcap_check().empty());
    // Bars and blanks both split the part before the first comma, so one line gives hp4, laser and
    // jet. The tab line continues that entry and adds no name.
    root.write("lib/printcap", "# types\nhp4|laser jet,is1=\\E\n\tff=\\f\nepson\n");
    EXPECT_EQ(printcap_check(), (std::vector<std::string>{"hp4", "laser", "jet", "epson"}));
}

}  // namespace

namespace {

std::string fake_sysname(const char* name) { return std::string(name) == "laser1" ? "lp-laser1" : ""; }

// Only a printer of the system's print queue keys a form type record.
TEST_F(Printers, FormTypeNeedsAPrintQueuePrinter) {
    printer_names = {"laser1", "term1"};
    accepted = {"laser1", "term1"};
    printer_system_name = fake_sysname;
    batch_mode = 1;
    user_settings.default_printer = "laser1";
    struct {
        const char* typed;
        int result;
        const char* sysname;
        // The refused rows follow an accepted one and get laser1 back in the field, with an empty
        // system name. The empty field in the last row takes the default printer and succeeds.
        const char* field_after;
    } cases[] = {{"LASER1", 0, "lp-laser1", "laser1"}, {"term1", -1, "", "laser1"}, {"slave", -1, "", "laser1"},
                 {"", 0, "lp-laser1", "laser1"}};
    for (auto& c : cases) {
        std::string field = c.typed, sysname;
        EXPECT_EQ(formtype_printer_key(field, sysname), c.result) << c.typed;
        EXPECT_EQ(sysname, c.sysname) << c.typed;
        EXPECT_EQ(field, c.field_after) << c.typed;
    }
    // TearDown does not restore this hook, so it is done here. The checks above are EXPECTs, which
    // do not leave the test early.
    printer_system_name = printer_entry_sysname;
}

// The report writer's printer entry gives the system name of a queue printer only.
TEST_F(Printers, SystemNameFromThePrintersFile) {
    batch_mode = 1;
    // Both entries name the type dumb, which the printcap file below defines. A device entry and
    // an unknown name both give an empty string, so a caller cannot tell them apart by the result.
    root.write("lib/printers", "queue1|office,sysname=lp-office,type=dumb\ndevice1,dev=/dev/null,type=dumb\n");
    root.write("lib/printcap", "dumb,ff=\\f\n");
    EXPECT_EQ(printer_entry_sysname("queue1"), "lp-office");
    EXPECT_EQ(printer_entry_sysname("device1"), "");
    EXPECT_EQ(printer_entry_sysname("nosuch"), "");
}

}  // namespace
