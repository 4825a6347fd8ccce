// The forms file: reading and writing its lines, the sort and default rules, the lookup, the
// rewrite through a temporary file, and the lock protocol between two processes.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "foundation/install.h"
#include "foundation/user.h"
#include "screen/state.h"
#include "spooler/forms.h"
#include "spooler/forms_lock.h"
#include "spooler/printers.h"
#include "spooler/user_defaults.h"
#include "tests/spooler/spool_support.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

namespace {

class Forms : public ::testing::Test, protected private_root {
protected:
    void SetUp() override {
        install_root_reset();
        std::filesystem::create_directories(root.path() / "lib");
        forms_free();
        personal_defaults.clear();
        printer_names = {"laser1", "laser2"};
        batch_mode = 1;
    }
    void TearDown() override {
        forms_free();
        printer_names.clear();
        batch_mode = 0;
        forms_lock_wait_reset();
    }
    static void no_wait(int) {}
    void forms_lock_wait_reset() {
        forms_lock_wait = saved_wait;
        forms_lock_batch_cycles = 6;
    }
    void (*saved_wait)(int) = forms_lock_wait;

    void load(const std::string& text) {
        std::string path = root.write("lib/forms", text);
        FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_TRUE(f);
        forms_load(f);
        std::fclose(f);
    }
    std::string written() {
        char* buf = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&buf, &size);
        EXPECT_EQ(forms_write(f), 0);
        std::fclose(f);
        std::string s(buf, size);
        std::free(buf);
        return s;
    }
};

TEST_F(Forms, EdgeCaseLinesReadAndWriteBack) {
    load("# comment line\n"
         "\n"
         " 9,INDENTED,laser1\n"
         "3,INVOICE,laser1,\"Invoice, blue\",Y,,/forms/inv.frm\n"
         "4,STATEMENT,laser2\n"
         "5,'A,B',Laser1,,,hp4\n");
    ASSERT_EQ(all_forms.size(), 3u);
    const form_entry* inv = all_forms[1].get();
    EXPECT_EQ(inv->form_id, 3);
    EXPECT_EQ(inv->form_name, "INVOICE");
    EXPECT_EQ(inv->printer_name, "laser1");
    EXPECT_EQ(inv->description, "Invoice, blue");
    EXPECT_EQ(inv->system_default, 1);
    EXPECT_EQ(inv->user_default, 1);
    EXPECT_EQ(inv->printcap_name, "");
    EXPECT_EQ(inv->preprinted_form, "/forms/inv.frm");
    // The quoted form name holds a comma; a printer spelled otherwise than in the list is not usable.
    EXPECT_EQ(all_forms[0]->form_name, "A,B");
    EXPECT_EQ(all_forms[0]->printcap_name, "hp4");
    EXPECT_EQ(usable_forms.size(), 2u);
    all_forms.erase(all_forms.begin());  // a comma in a form name does not write back plainly
    EXPECT_EQ(written(),
              "3,INVOICE,laser1,\"Invoice, blue\",Y,,/forms/inv.frm\n"
              "4,STATEMENT,laser2\n");
}

// A field that would not read back the same, or a line longer than a reader takes, is refused
// whole: nothing is cut.
TEST_F(Forms, OverLongOrUnwritableFieldsAreRefused) {
    load("1,INVOICE,laser1\n");
    std::string long_desc(600, 'd');
    struct {
        std::string description, form_name;
    } cases[] = {{long_desc, "INVOICE"}, {"say \"hi\"", "INVOICE"}, {"ok", "IN,VOICE"}};
    for (auto& c : cases) {
        all_forms[0]->description = c.description;
        all_forms[0]->form_name = c.form_name;
        FILE* f = tmpfile();
        EXPECT_EQ(forms_write(f), -1) << c.form_name << " " << c.description.size();
        EXPECT_EQ(std::ftell(f), 0);
        std::fclose(f);
    }
    // A description of 400 characters fits a reader's line and comes back whole.
    all_forms[0]->form_name = "INVOICE";
    all_forms[0]->description = std::string(400, 'e');
    ASSERT_EQ(forms_save(), 0);
    ASSERT_EQ(all_forms.size(), 1u);
    EXPECT_EQ(all_forms[0]->description, std::string(400, 'e'));
}

// The rewrite goes through a temporary file: a refused rewrite leaves the file as it was, a
// done one replaces it whole and keeps its mode.
TEST_F(Forms, RewriteReplacesTheFileOnlyWhenComplete) {
    std::string before = "1,INVOICE,laser1,\"Invoice\",Y\n2,INVOICE,laser2\n";
    load(before);
    std::string path = forms_file_path();
    chmod(path.c_str(), 0666);
    all_forms[0]->description = std::string(600, 'x');
    EXPECT_EQ(forms_save(), -1);
    EXPECT_EQ(read_file(path), before);
    for (auto& e : std::filesystem::directory_iterator(root.path() / "lib"))
        EXPECT_EQ(e.path().filename().string().find("forms."), std::string::npos) << e.path();
    all_forms[0]->description = "Invoice 2";
    ASSERT_EQ(forms_save(), 0);
    EXPECT_EQ(read_file(path), "1,INVOICE,laser1,\"Invoice 2\",Y\n2,INVOICE,laser2\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(Forms, DefaultsLookupAndCombinations) {
    load("1,INVOICE,laser1,,Y,,a.frm\n"
         "2,INVOICE,laser1,,,,b.frm\n"
         "3,INVOICE,laser2\n"
         "4,STATEMENT,laser2\n");
    EXPECT_TRUE(form_combination_exists("invoice", "LASER1", "B.frm"));
    EXPECT_FALSE(form_combination_exists("invoice", "laser2", "b.frm"));
    EXPECT_TRUE(form_combination_exists("statement", "laser2", nullptr));
    EXPECT_EQ(next_form_id(), 5);
    // Without either flag an entry is never found; without a printer the default is.
    EXPECT_EQ(find_form("INVOICE", "laser2"), nullptr);
    ASSERT_NE(find_form("invoice", ""), nullptr);
    EXPECT_EQ(find_form("invoice", "")->form_id, 1);
    EXPECT_EQ(find_form("", ""), nullptr);
    // The user's default goes before the system default.
    std::vector<form_entry*> list = usable_forms;
    size_t at = 0;
    while (list[at]->form_id != 3) at++;
    set_default_form(list, at, 1);
    EXPECT_EQ(find_form("INVOICE", "")->form_id, 3);
    // Flagged entries first within a name (the user's flag, else the system's), then by printer.
    sort_forms();
    std::vector<int> order;
    for (auto& e : all_forms) order.push_back(e->form_id);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 4}));
}

TEST_F(Forms, PersonalDefaultsApplyAndStaleOnesAreDropped) {
    personal_defaults = {{3, "INVOICE"}, {9, "GONE"}};
    scoped_env login("LOGNAME", nullptr);
    load("1,INVOICE,laser1,,Y\n3,INVOICE,laser2\n");
    ASSERT_EQ(personal_defaults.size(), 1u);
    EXPECT_EQ(find_form("INVOICE", "")->form_id, 3);
    // Building the screen list gives every name one entry, and collecting keeps the user's pick.
    auto list = build_default_forms();
    ASSERT_EQ(list.size(), 1u);
    collect_personal_defaults(list);
    ASSERT_EQ(personal_defaults.size(), 1u);
    EXPECT_EQ(personal_defaults[0].form_id, 3);
}

// The lock record's bytes at the start of the lock file.
std::string lock_record() { return read_file(forms_lock_path()).substr(0, FLR_SIZE); }
int readers() {
    std::string r = lock_record();
    return r.size() < 4 ? 0 : int16_t(uint8_t(r[0]) | uint8_t(r[1]) << 8);
}
int writer() {
    std::string r = lock_record();
    return r.size() < 4 ? 0 : int16_t(uint8_t(r[2]) | uint8_t(r[3]) << 8);
}

TEST_F(Forms, LockModesInOneProcess) {
    forms_lock_wait = no_wait;
    forms_lock_batch_cycles = 1;
    ASSERT_EQ(lock_forms_file(FORMS_LOCK_READ, 1), 0);
    EXPECT_EQ(readers(), 1);
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_WRITE, 1), -1);  // a reader is registered
    ASSERT_EQ(unlock_forms_file(FORMS_LOCK_READ, 1), 0);
    ASSERT_EQ(lock_forms_file(FORMS_LOCK_WRITE, 1), 0);
    EXPECT_EQ(writer(), 1);
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_READ, 1), -1);
    ASSERT_EQ(unlock_forms_file(FORMS_LOCK_WRITE, 1), 0);
    ASSERT_EQ(lock_forms_file(FORMS_LOCK_ADMIN, 1), 0);
    std::string r = lock_record();
    EXPECT_EQ(std::string(r.c_str() + FLR_ADMIN_USER), std::string(srv_user_name()).substr(0, 20));
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_ADMIN, 1), -1);
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_READ, 1), 0);  // the admin lock does not keep readers out
    ASSERT_EQ(unlock_forms_file(FORMS_LOCK_READ, 1), 0);
    ASSERT_EQ(unlock_forms_file(FORMS_LOCK_ADMIN, 1), 0);
    EXPECT_EQ(lock_record(), std::string(FLR_SIZE, '\0'));
}

// A lock file that cannot be opened is a failure, not a grant.
TEST_F(Forms, UnopenableLockFileIsAFailure) {
    std::filesystem::create_directories(root.path() / "lib" / "forms.lok");  // a folder in its place
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_READ, 1), -1);
    EXPECT_EQ(unlock_forms_file(FORMS_LOCK_READ, 1), -1);
}

// Two processes: a writer in another process keeps a batch reader out until the bounded wait
// ends; once the writer dies without unlocking, its mark is cleared and the reader gets in.
TEST_F(Forms, TwoProcessesStaleWriterIsCleared) {
    forms_lock_wait = no_wait;
    forms_lock_batch_cycles = 2;
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t child = fork();
    if (child == 0) {
        char c = lock_forms_file(FORMS_LOCK_WRITE, 0) == 0 ? 'L' : 'F';
        if (write(up[1], &c, 1) < 0) {
        }
        if (read(down[0], &c, 1) < 0) {
        }
        _exit(0);  // dies holding the write lock
    }
    char c = 0;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    EXPECT_EQ(writer(), 1);
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_READ, 0), -1);  // batch mode gives up
    EXPECT_EQ(readers(), 0);
    EXPECT_EQ(write(down[1], "x", 1), 1);
    int status;
    waitpid(child, &status, 0);
    EXPECT_EQ(writer(), 1);  // the dead holder's mark is still in the file
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_READ, 0), 0);
    EXPECT_EQ(writer(), 0);
    EXPECT_EQ(readers(), 1);
    EXPECT_EQ(unlock_forms_file(FORMS_LOCK_READ, 0), 0);
    for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
}

// While another process holds the lock file's flock, an attempt waits and retries within the
// cycle rather than failing or reading a half-written record.
TEST_F(Forms, HeldFlockIsRetriedWithinTheCycle) {
    std::string path = forms_lock_path();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t child = fork();
    if (child == 0) {
        int cfd = ::open(path.c_str(), O_RDWR);
        flock(cfd, LOCK_EX);
        char c = 'L';
        if (write(up[1], &c, 1) < 0) {
        }
        if (read(down[0], &c, 1) < 0) {
        }
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    static int waits;
    static int release_fd;
    waits = 0;
    release_fd = down[1];
    forms_lock_wait = [](int) {
        if (++waits == 3 && write(release_fd, "x", 1) < 0) {
        }
        usleep(20000);
    };
    forms_lock_batch_cycles = 1;
    forms_lock_attempts = 100;
    EXPECT_EQ(lock_forms_file(FORMS_LOCK_READ, 0), 0);
    forms_lock_attempts = 10;
    EXPECT_GE(waits, 3);
    EXPECT_EQ(readers(), 1);
    int status;
    waitpid(child, &status, 0);
    ::close(fd);
    for (int f : {up[0], up[1], down[0], down[1]}) close(f);
}

}  // namespace

namespace {

print_selection_rec values(const char* form, const char* printer, const char* pre = "", const char* desc = "") {
    print_selection_rec v;
    v.form_name = form;
    v.printer_name = printer;
    v.preprinted_form = pre;
    v.description = desc;
    return v;
}

TEST_F(Forms, AdministrationCommands) {
    load("1,INVOICE,laser1,,Y,,a.frm\n2,INVOICE,laser1,,,,b.frm\n");
    // The first entry of a new name is its default; a second is not.
    form_entry* label = forms_add(values("LABEL", "laser2", "", "Labels"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->form_id, 3);
    EXPECT_EQ(label->system_default, 1);
    form_entry* label2 = forms_add(values("label", "laser1"));
    ASSERT_TRUE(label2);
    EXPECT_EQ(label2->system_default, 0);
    // A taken combination is refused, case-blind.
    EXPECT_EQ(forms_add(values("INVOICE", "LASER1", "B.frm")), nullptr);
    EXPECT_EQ(forms_add(values("", "laser1")), nullptr);
    EXPECT_EQ(all_forms.size(), 4u);
    // Correcting into another entry's combination is refused; keeping one's own is not.
    form_entry* inv2 = nullptr;
    for (auto& e : all_forms)
        if (e->form_id == 2) inv2 = e.get();
    EXPECT_EQ(forms_correct(inv2, values("INVOICE", "laser1", "a.frm")), nullptr);
    ASSERT_EQ(forms_correct(inv2, values("INVOICE", "laser1", "b.frm", "Blue")), inv2);
    EXPECT_EQ(inv2->description, "Blue");
    // Default always sets; the filter shows one form type or all.
    forms_make_default(inv2);
    EXPECT_EQ(inv2->system_default, 1);
    forms_make_default(inv2);
    EXPECT_EQ(inv2->system_default, 1);
    EXPECT_EQ(build_shown_forms("invoice").size(), 2u);
    EXPECT_EQ(build_shown_forms("<None>").size(), 4u);
    EXPECT_EQ(build_shown_forms("").size(), 4u);
    // Removing a name's default when two others remain leaves it without one; when one
    // remains, that one becomes the default.
    forms_add(values("INVOICE", "laser2"));
    forms_remove(inv2);
    int defaults = 0;
    for (auto& e : all_forms)
        if (e->form_name == "INVOICE") defaults += e->system_default;
    EXPECT_EQ(defaults, 0);
    forms_remove(label);
    ASSERT_EQ(build_shown_forms("LABEL").size(), 1u);
    EXPECT_EQ(all_forms[build_shown_forms("LABEL")[0]]->system_default, 1);
}

// The end of an administration rewrites the file under the write lock and leaves no lock.
TEST_F(Forms, AdministrationWritesUnderTheWriteLock) {
    forms_lock_wait = no_wait;
    forms_lock_batch_cycles = 1;
    load("1,INVOICE,laser1,,Y\n");
    ASSERT_EQ(lock_forms_file(FORMS_LOCK_ADMIN, 1), 0);
    forms_add(values("LABEL", "laser2"));
    ASSERT_EQ(lock_forms_file(FORMS_LOCK_READ, 1), 0);  // another reader keeps the writer out
    EXPECT_EQ(forms_admin_write(), -1);
    EXPECT_EQ(read_file(forms_file_path()), "1,INVOICE,laser1,,Y\n");
    ASSERT_EQ(unlock_forms_file(FORMS_LOCK_READ, 1), 0);
    ASSERT_EQ(forms_admin_write(), 0);
    EXPECT_EQ(read_file(forms_file_path()), "1,INVOICE,laser1,,Y\n2,LABEL,laser2,,Y\n");
    EXPECT_EQ(usable_forms.size(), 2u);
    EXPECT_EQ(lock_record(), std::string(FLR_SIZE, '\0'));
}

}  // namespace
